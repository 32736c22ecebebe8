#include "device_functions/kb_handler.h"

bool kb_handler::initKeyboard()
{
    // No keyboard library to bind: report the failure the scan expects from a
    // missing library rather than listing a keyboard nobody can drive.
    return false;
}
