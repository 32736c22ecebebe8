#include "libs/common/feature_echo.h"

#include <cstring>

bool ReadFeature(HidHandle handle, uint8_t id, uint8_t* report, size_t length, size_t* answered)
{
    std::memset(report, 0, length);
    report[0] = id;
    return rvl::hid::getFeatureAnswer(handle, report, length, answered);
}

bool CheckEcho(const uint8_t* report, size_t answered, uint8_t id, size_t length)
{
    if (report[0] == id && answered >= length)
        return true;
    rvl::hid::setLastError(kErrorInvalidData);
    return false;
}
