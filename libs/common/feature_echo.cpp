#include "libs/common/feature_echo.h"

#include "platform/hid/hid_port.h"

bool CheckEcho(const uint8_t* report, size_t answered, uint8_t id, size_t length)
{
    if (report[0] == id && answered >= length)
        return true;
    rvl::hid::setLastError(kErrorInvalidData);
    return false;
}
