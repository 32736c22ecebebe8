#pragma once
// The answer to a feature report read that the library writes back later
// (read-modify-write): it must carry the report id asked for and be a whole
// report, else the read fails, so that no stale or foreign bytes are written
// back into the device.
#include <cstddef>
#include <cstdint>

// ERROR_INVALID_DATA: the device answered, but not with the report asked for.
constexpr uint32_t kErrorInvalidData = 13;

// answered: the bytes the device gave (rvl::hid::getFeatureAnswer). False,
// with lastError() kErrorInvalidData, for another id or a short answer.
bool CheckEcho(const uint8_t* report, size_t answered, uint8_t id, size_t length);
