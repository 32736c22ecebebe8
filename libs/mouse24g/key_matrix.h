#pragma once
// Media keys in the mouse's key matrix: an entry of kind 0x22 carries a media
// code in byte 1 on the way in and is sent as 0x22 with one bit of its
// consumer usage set.
#include <cstdint>

// (1 << the usage's bit) | 0x22, or -1 for a usage the mouse does not know.
int32_t MediaUsageToMask(int consumerUsage);

// Replaces every media entry among the first 20 by its mask form, in place.
// False at the first media code that is not one (entries before it stay
// replaced).
bool ReplaceMediaEntries(int32_t* matrix);
