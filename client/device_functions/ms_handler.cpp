#include "device_functions/ms_handler.h"

bool ms_handler::initMouse()
{
    // No mouse library to bind: report the failure the scan expects from a
    // missing library rather than listing a mouse nobody can drive.
    return false;
}
