#pragma once
// The laptop lighting bridge's one export (cdecl): sets the laptop's keyboard
// lighting through the lighting component, the four values passed on as they
// are. A failure of the component is traced and ends the call; no exception
// leaves the library.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) void setLedRGB(int32_t a, int32_t b, int32_t c, int32_t d);
