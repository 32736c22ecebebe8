#pragma once
// The exports of the 2.4 GHz wireless mouse library (cdecl C entries). The
// program looks them up by name; window handles are receivers of the HID port
// layer's registry.
#include "libs/mouse24g/mouse_config.h"

#include <cstdint>

#ifndef DEVLIB_EXPORT
#define DEVLIB_EXPORT extern "C" __attribute__((visibility("default")))
#endif

DEVLIB_EXPORT void SetDebug(int level);
// psd: the 4 device-code bytes the mouse must answer, or null to keep the
// configured ones; four 0 bytes skip the check.
DEVLIB_EXPORT void SetHardwareInfo(uint16_t vendorId, uint16_t productId0, uint16_t productId1, uint32_t sensorCode,
                                   const uint8_t* psd);
// Starts the notify thread for window unless one runs, then looks the mouse
// up: 1 found, 0 not found, -1 other device code, -3 device code unreadable.
DEVLIB_EXPORT int InitDevice(uintptr_t window);
// Stops the notify thread and closes the interfaces; 1.
DEVLIB_EXPORT int UnInitDevice();
// Writes the profile block built from config: 1 done (also for null), -1 failure.
DEVLIB_EXPORT int SetConfig(const MouseConfig* config);
// Writes the macros the matrix names, then the 20-entry matrix (media entries
// rewritten in place): 0 done (also for a null argument or an unknown media
// code, both of which write nothing), -1 a write failed.
DEVLIB_EXPORT int SetKeyMatrix(int32_t* matrix, const uint8_t* macros);
DEVLIB_EXPORT int IsDeviceOnline(int* online);
DEVLIB_EXPORT int GetPower(int* level, int* flag);
DEVLIB_EXPORT bool TestLED(int colour);
DEVLIB_EXPORT bool ResetLED(int mode);
