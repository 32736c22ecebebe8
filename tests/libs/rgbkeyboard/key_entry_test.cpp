// The keyboard library's encoders: virtual-key codes to HID usages, key
// descriptions to device entries, key presses to macro actions.
#include "libs/rgbkeyboard/key_entry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(KeyEntryTest, VirtualKeysToUsages)
{
    const struct {
        int virtualKey;
        int usage;
    } cases[] = {
        {'A', 0x04}, {'Z', 0x1D}, {'1', 0x1E}, {'9', 0x26}, {'0', 0x27}, {0x0D, 0x28}, {0x1B, 0x29},
        {0x08, 0x2A}, {0x09, 0x2B}, {0x20, 0x2C}, {0xBD, 0x2D}, {0xBB, 0x2E}, {0xDB, 0x2F}, {0xDD, 0x30},
        {0xDC, 0x31}, {0xBA, 0x33}, {0xDE, 0x34}, {0xC0, 0x35}, {0xBC, 0x36}, {0xBE, 0x37}, {0xBF, 0x38},
        {0x14, 0x39}, {0x70, 0x3A}, {0x7B, 0x45}, {0x2C, 0x46}, {0x91, 0x47}, {0x13, 0x48}, {0x2D, 0x49},
        {0x24, 0x4A}, {0x21, 0x4B}, {0x2E, 0x4C}, {0x23, 0x4D}, {0x22, 0x4E}, {0x27, 0x4F}, {0x25, 0x50},
        {0x28, 0x51}, {0x26, 0x52}, {0x90, 0x53}, {0x6F, 0x54}, {0x6A, 0x55}, {0x6D, 0x56}, {0x6B, 0x57},
        {0x61, 0x59}, {0x69, 0x61}, {0x60, 0x62}, {0x6E, 0x63}, {0xE2, 0x64}, {0x5D, 0x65}, {0xA2, 0xE0},
        {0xA0, 0xE1}, {0xA4, 0xE2}, {0x5B, 0xE3}, {0xA3, 0xE4}, {0xA1, 0xE5}, {0xA5, 0xE6}, {0x5C, 0xE7},
        {0xFD, 0x58}, {0xC1, 0x87}, {0xC2, 0x85}, {0xC3, 0x89}, {0xD7, 0x88}, {0xD8, 0x32}, {0xDA, 0x8A},
        {0xEB, 0x8B}, {0xFA, 0x20},
        // Not listed: F13, the side-neutral modifiers, codes outside a byte.
        {0x7C, 0}, {0x87, 0}, {0x10, 0}, {0x11, 0}, {0x12, 0}, {0, 0}, {-1, 0}, {0x141, 0}, {INT_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(VkToHidUsage(c.virtualKey)), c.usage) << std::hex << c.virtualKey;
    int listed = 0;
    for (int code = 0; code < 256; ++code)
        listed += VkToHidUsage(code) != 0;
    EXPECT_EQ(listed, 113);
}

TEST(KeyEntryTest, KeyDescriptionsToDeviceEntries)
{
    const struct {
        const char* name;
        uint8_t entry[4];
        uint8_t device[4];
    } cases[] = {
        {"key A", {0, 0, 0x41, 0}, {0, 0, 0, 0x04}},
        {"Ctrl+Shift+A", {0, 0x03, 0x41, 0}, {0, 0, 0x03, 0x04}},
        {"disabled key", {0, 0x03, 250, 0}, {0x20, 0, 0, 0}},
        {"unlisted key", {0, 0, 0x7C, 0}, {0, 0, 0, 0}},
        {"left Ctrl alone", {0, 1, 0, 0}, {0x06, 0, 0, 0xE0}},
        {"left Shift alone", {0, 2, 0, 0}, {0x06, 0, 0, 0xE1}},
        {"left Alt alone", {0, 4, 0, 0}, {0x06, 0, 0, 0xE2}},
        {"left Windows alone", {0, 8, 0, 0}, {0x06, 0, 0, 0xE3}},
        {"right Ctrl alone", {0, 16, 0, 0}, {0x06, 0, 0, 0xE4}},
        {"right Shift alone", {0, 32, 0, 0}, {0x06, 0, 0, 0xE5}},
        {"right Alt alone", {0, 64, 0, 0}, {0x06, 0, 0, 0xE6}},
        {"right Windows alone gives the left one", {0, 128, 0, 0}, {0x06, 0, 0, 0xE3}},
        {"two modifiers without a key", {0, 3, 0, 0}, {0, 0, 0, 0}},
        {"media Play/Pause", {1, 0, 34, 0}, {0x04, 0, 0x00, 0xCD}},
        {"media Calculator", {1, 0, 49, 0}, {0x04, 0, 0x01, 0x92}},
        {"unknown media code", {1, 0, 41, 0}, {0, 0, 0, 0}},
        {"macro", {2, 0x07, 0x33, 0}, {0x10, 0, 0x33, 0x07}},
        {"left click", {3, 0, 0, 0}, {0x07, 0, 0, 0xF0}},
        {"forward click", {3, 4, 0, 0}, {0x07, 0, 0, 0xF4}},
        {"no sixth button", {3, 5, 0, 0}, {0, 0, 0, 0}},
        {"unknown type", {4, 1, 1, 1}, {0, 0, 0, 0}},
        {"type 0xFF", {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        uint8_t device[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        TranslateKeyEntry(c.entry, device);
        EXPECT_EQ(std::vector<uint8_t>(device, device + 4), std::vector<uint8_t>(c.device, c.device + 4)) << c.name;
    }
}

TEST(KeyEntryTest, MacroActions)
{
    const struct {
        int virtualKey, down, time, room;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0x41, 1, 50, 6, {0x32, 0x04}},
        {0x41, 0, 1, 6, {0x83, 0x04}},
        {0x41, 1, 250, 6, {0x32, 0x04, 0x00, 0x03, 0x00, 0x02}},
        {0x41, 0, 127, 6, {0xFF, 0x04}},
        {0x41, 1, 128, 6, {0x1C, 0x04, 0x00, 0x03, 0x00, 0x01}},
        {0x41, 1, 201, 6, {0x03, 0x04, 0x00, 0x03, 0x00, 0x02}},  // the rest below 3 counts as 3
        {0x41, 1, 30000, 6, {0x03, 0x04, 0x00, 0x03, 0x01, 0x2C}},
        {0x41, 1, -5, 6, {0x03, 0x04}},
        {0x41, 7, INT_MAX, 6, {0x2F, 0x04, 0x00, 0x03, 0xAE, 0x14}},  // 21474836 hundreds: their low bytes
        {0x7C, 1, 10, 6, {0x0A, 0x00}},
        {0x41, 1, 10, 5, {}},
        {0x41, 1, 10, -1, {}},
    };
    for (const auto& c : cases) {
        uint8_t out[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        const int written = MacroAction(c.virtualKey, c.down, c.time, out, c.room);
        EXPECT_EQ(std::vector<uint8_t>(out, out + written), c.bytes) << c.virtualKey << " " << c.time;
        EXPECT_EQ(out[written], 0xAA) << "wrote past its action";
    }
    EXPECT_EQ(MacroAction(0x41, 1, 10, nullptr, 6), 0);
}

}  // namespace
