#include "libs/rgbkeyboard/key_entry.h"

#include "libs/common/media_code.h"

#include <cstring>

namespace {

struct VkUsage {
    uint8_t virtualKey;
    uint8_t usage;
};

// The HID Usage Tables' correspondence for the keys of a US layout, plus the
// keypad Enter and the international keys this keyboard carries.
constexpr VkUsage kVkUsages[] = {
    // Letters A..Z.
    {0x41, 0x04}, {0x42, 0x05}, {0x43, 0x06}, {0x44, 0x07}, {0x45, 0x08}, {0x46, 0x09}, {0x47, 0x0A},
    {0x48, 0x0B}, {0x49, 0x0C}, {0x4A, 0x0D}, {0x4B, 0x0E}, {0x4C, 0x0F}, {0x4D, 0x10}, {0x4E, 0x11},
    {0x4F, 0x12}, {0x50, 0x13}, {0x51, 0x14}, {0x52, 0x15}, {0x53, 0x16}, {0x54, 0x17}, {0x55, 0x18},
    {0x56, 0x19}, {0x57, 0x1A}, {0x58, 0x1B}, {0x59, 0x1C}, {0x5A, 0x1D},
    // Digits 1..9, 0.
    {0x31, 0x1E}, {0x32, 0x1F}, {0x33, 0x20}, {0x34, 0x21}, {0x35, 0x22}, {0x36, 0x23}, {0x37, 0x24},
    {0x38, 0x25}, {0x39, 0x26}, {0x30, 0x27},
    // Enter, Escape, Backspace, Tab, Space.
    {0x0D, 0x28}, {0x1B, 0x29}, {0x08, 0x2A}, {0x09, 0x2B}, {0x20, 0x2C},
    // - = [ ] \ ; ' ` , . /
    {0xBD, 0x2D}, {0xBB, 0x2E}, {0xDB, 0x2F}, {0xDD, 0x30}, {0xDC, 0x31}, {0xBA, 0x33}, {0xDE, 0x34},
    {0xC0, 0x35}, {0xBC, 0x36}, {0xBE, 0x37}, {0xBF, 0x38},
    // Caps Lock, F1..F12.
    {0x14, 0x39}, {0x70, 0x3A}, {0x71, 0x3B}, {0x72, 0x3C}, {0x73, 0x3D}, {0x74, 0x3E}, {0x75, 0x3F},
    {0x76, 0x40}, {0x77, 0x41}, {0x78, 0x42}, {0x79, 0x43}, {0x7A, 0x44}, {0x7B, 0x45},
    // Print Screen, Scroll Lock, Pause; Insert, Home, Page Up, Delete, End, Page Down.
    {0x2C, 0x46}, {0x91, 0x47}, {0x13, 0x48}, {0x2D, 0x49}, {0x24, 0x4A}, {0x21, 0x4B}, {0x2E, 0x4C},
    {0x23, 0x4D}, {0x22, 0x4E},
    // Right, Left, Down, Up.
    {0x27, 0x4F}, {0x25, 0x50}, {0x28, 0x51}, {0x26, 0x52},
    // Num Lock, keypad / * - +.
    {0x90, 0x53}, {0x6F, 0x54}, {0x6A, 0x55}, {0x6D, 0x56}, {0x6B, 0x57},
    // Keypad 1..9, 0, decimal.
    {0x61, 0x59}, {0x62, 0x5A}, {0x63, 0x5B}, {0x64, 0x5C}, {0x65, 0x5D}, {0x66, 0x5E}, {0x67, 0x5F},
    {0x68, 0x60}, {0x69, 0x61}, {0x60, 0x62}, {0x6E, 0x63},
    // The 102nd key, Applications.
    {0xE2, 0x64}, {0x5D, 0x65},
    // Left Ctrl, Shift, Alt, Windows; right Ctrl, Shift, Alt, Windows.
    {0xA2, 0xE0}, {0xA0, 0xE1}, {0xA4, 0xE2}, {0x5B, 0xE3}, {0xA3, 0xE4}, {0xA1, 0xE5}, {0xA5, 0xE6},
    {0x5C, 0xE7},
    // Keypad Enter and the keyboard's own codes.
    {0xFD, 0x58}, {0xC1, 0x87}, {0xC2, 0x85}, {0xC3, 0x89}, {0xD7, 0x88}, {0xD8, 0x32}, {0xDA, 0x8A},
    {0xEB, 0x8B}, {0xFA, 0x20},
};
static_assert(sizeof kVkUsages / sizeof kVkUsages[0] == 113, "virtual-key table");

constexpr uint8_t kKeyDisabled = 250;

// A single modifier bit alone: the modifier key's usage. The right Windows
// key's bit gives the left Windows key's usage, as the keyboard expects.
uint8_t modifierUsage(uint8_t bits)
{
    switch (bits) {
    case 1: return 0xE0;
    case 2: return 0xE1;
    case 4: return 0xE2;
    case 8: return 0xE3;
    case 16: return 0xE4;
    case 32: return 0xE5;
    case 64: return 0xE6;
    case 128: return 0xE3;
    default: return 0;
    }
}

void set(uint8_t device[4], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    device[0] = b0;
    device[1] = b1;
    device[2] = b2;
    device[3] = b3;
}

}  // namespace

uint8_t VkToHidUsage(int virtualKey)
{
    for (const VkUsage& pair : kVkUsages)
        if (pair.virtualKey == virtualKey)
            return pair.usage;
    return 0;
}

void TranslateKeyEntry(const uint8_t entry[4], uint8_t device[4])
{
    const uint8_t type = entry[0], b1 = entry[1], b2 = entry[2];
    std::memset(device, 0, 4);
    switch (type) {
    case 0:  // a key with modifiers
        if (b2 == kKeyDisabled)
            set(device, 0x20, 0, 0, 0);
        else if (b2 != 0)
            set(device, 0, 0, b1, VkToHidUsage(b2));
        else if (const uint8_t usage = modifierUsage(b1))
            set(device, 0x06, 0, 0, usage);
        break;
    case 1: {  // a media key
        const int usage = MediaCodeUsage(b2);
        if (usage >= 0)
            set(device, 0x04, 0, uint8_t(usage >> 8), uint8_t(usage));
        break;
    }
    case 2:  // a macro key
        set(device, 0x10, 0, b2, b1);
        break;
    case 3:  // a mouse button function
        if (b1 <= 4)
            set(device, 0x07, 0, 0, uint8_t(0xF0 + b1));
        break;
    default:
        break;
    }
}

int MacroAction(int virtualKey, int down, int timeValue, uint8_t* out, int room)
{
    if (!out || room < 6)
        return 0;
    const uint8_t usage = VkToHidUsage(virtualKey);
    const uint8_t release = down ? 0 : 0x80;
    if (timeValue < 128) {
        out[0] = uint8_t((timeValue < 3 ? 3 : timeValue) | release);
        out[1] = usage;
        return 2;
    }
    const int rest = timeValue % 100;
    const int hundreds = timeValue / 100;
    out[0] = uint8_t((rest < 3 ? 3 : rest) | release);
    out[1] = usage;
    out[2] = 0x00;
    out[3] = 0x03;
    out[4] = uint8_t(hundreds >> 8);
    out[5] = uint8_t(hundreds & 0xFF);
    return 6;
}
