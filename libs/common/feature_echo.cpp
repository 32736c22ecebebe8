#include "libs/common/feature_echo.h"

bool GetEchoedFeature(HidHandle handle, uint8_t* report, size_t length)
{
    const uint8_t id = report[0];
    if (!rvl::hid::getFeature(handle, report, length))
        return false;
    if (report[0] != id) {
        rvl::hid::setLastError(kErrorInvalidData);
        return false;
    }
    return true;
}
