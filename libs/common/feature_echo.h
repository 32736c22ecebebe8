#pragma once
// A feature report read whose answer the library writes back later
// (read-modify-write): the answer must carry the report id asked for and be a
// whole report, else the read fails, so that no stale or foreign bytes are
// written back into the device.
#include "libs/common/find_hid_interface.h"

#include <cstddef>
#include <cstdint>

// ERROR_INVALID_DATA: the device answered, but not with the report asked for.
constexpr uint32_t kErrorInvalidData = 13;

// report[0] holds the id asked for; on success the buffer holds the answer.
// On failure lastError() tells why (kErrorInvalidData for a wrong answer).
bool GetEchoedFeature(HidHandle handle, uint8_t* report, size_t length);
