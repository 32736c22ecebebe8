#pragma once
// What the keyboard library makes of the caller's key descriptions: the HID
// usage of a Windows virtual-key code, the device's 4-byte key entry for a
// KeyEntry, and the macro action bytes of one key press or release.
#include <cstdint>

// HID Keyboard/Keypad usage of a Windows virtual-key code; 0 for a code the
// keyboard has no key for.
uint8_t VkToHidUsage(int virtualKey);

// The device entry for a KeyEntry [type, b1, b2, b3]; four 0 bytes when the
// description names nothing the keyboard can do.
void TranslateKeyEntry(const uint8_t entry[4], uint8_t device[4]);

// Bytes of one macro action (2, or 6 for a time value of 128 or more) for a
// key press (down not 0) or release after a time value; 0 when out is null or
// room is below 6.
int MacroAction(int virtualKey, int down, int timeValue, uint8_t* out, int room);
