#pragma once
// The exports of the RGB keyboard library (cdecl C entries).
#include <cstdint>

#ifndef DEVLIB_EXPORT
#define DEVLIB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

DEVLIB_EXPORT void SetDebug(int level);
DEVLIB_EXPORT void SetHardwareInfo(uint16_t vendorId, uint16_t productId);
// Opens both interfaces: 1 when both are open, else 0. The argument is kept.
DEVLIB_EXPORT int InitDevice(int argument);
DEVLIB_EXPORT void UnInitDevice();
// Lighting mode 0..19 with its parameters and first colour (0xRRGGBB): 1/0.
DEVLIB_EXPORT int SetLED(int mode, int lo, int hi, unsigned on, uint32_t colour);
// Per-key colours of slot 0..4, 126 bytes per plane: 1/0.
DEVLIB_EXPORT int SetKeyColor(int slot, const uint8_t* red, const uint8_t* green, const uint8_t* blue);
DEVLIB_EXPORT int SetPassword(const uint8_t* code);
// The 4096-byte macro area: 1/0.
DEVLIB_EXPORT int SetMacro(const uint8_t* area, unsigned size);
// KeyEntry descriptions, 528..1024 bytes: 1/0.
DEVLIB_EXPORT int SetKey(const uint8_t* entries, unsigned size);
// One macro action: bytes written (2 or 6), 0 for a null output or room below 6.
DEVLIB_EXPORT int new_key_action(int virtualKey, int down, int timeValue, uint8_t* out, int room);
