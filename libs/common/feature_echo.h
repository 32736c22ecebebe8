#pragma once
// Feature report reads whose answer the library writes back later
// (read-modify-write): the answer must carry the report id asked for and be a
// whole report, else the read fails, so that no stale or foreign bytes are
// written back into the device.
#include "libs/common/find_hid_interface.h"

#include <cstddef>
#include <cstdint>

// ERROR_INVALID_DATA: the device answered, but not with the report asked for.
constexpr uint32_t kErrorInvalidData = 13;

// One read of feature report id into report (zeroed first); *answered the
// length of the device's answer.
bool ReadFeature(HidHandle handle, uint8_t id, uint8_t* report, size_t length, size_t* answered);

// answered: what ReadFeature() gave. False, with lastError()
// kErrorInvalidData, for another id or a short answer.
bool CheckEcho(const uint8_t* report, size_t answered, uint8_t id, size_t length);
