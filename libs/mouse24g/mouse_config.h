#pragma once
// The records the program hands to the mouse library and the profile block
// the library writes into the mouse. Multi-byte values are little-endian, as
// the x86 caller lays them out.
#include <cstdint>

constexpr int kLedModeSlots = 10;
constexpr int kLedColours = 8;
constexpr int kDpiLevelSlots = 10;

struct LedModeRecord {
    int32_t modeCode;    // 1..10 selects the mode's field; 0 none; -1 (active record) no LED field at all
    int32_t parameterA;  // low nibble of the mode's parameter byte
    int32_t parameterB;  // high nibble
    int32_t parameterC;  // mode 1: 3 sets the mode-1 flag byte
    uint8_t colours[kLedColours][4];  // bytes 0..2 of each are sent
    int32_t colourCount;  // only its low byte counts; above 8 counts as 8
};

struct DpiLevel {
    int32_t xCode;  // the sensor's register value; its low byte is sent
    int32_t yCode;
    uint8_t colour[4];  // bytes 0..2 are sent
};

struct MouseConfig {
    int32_t activeMode;  // index 0..9 of the active LED mode record
    LedModeRecord ledModes[kLedModeSlots];
    int32_t currentLevel;  // DPI level in use, counted from 0
    DpiLevel dpiLevels[kDpiLevelSlots];
    int32_t levelCount;    // DPI levels in use, 0..10
    int32_t separateXY;    // not 0: each level has its own X and Y code
    int32_t reportRate;    // the rate's decimal digits as hex digits: 0x125, 0x250, 0x500, 0x1000
};

static_assert(sizeof(LedModeRecord) == 52, "LED mode record layout");
static_assert(sizeof(DpiLevel) == 12, "DPI level layout");
static_assert(sizeof(MouseConfig) == 660, "mouse configuration layout");

// The profile block: what the mouse keeps per profile.
constexpr int kGeneralSize = 146;
// A profile read gives this many bytes, of which the block is the start.
constexpr int kProfileReadSize = 500;

// The key matrix: 20 entries reach the mouse (byte 0 the kind, 1..3 arguments).
constexpr int kKeyMatrixEntries = 20;
constexpr int32_t kKeyKindMedia = 0x22;
constexpr int32_t kKeyKindMacro = 0x70;

// Macros: ten of 510 bytes back to back, id n at (n - 1) * 510.
constexpr int kMacroSize = 510;
constexpr int kMacroCount = 10;
