#include "libs/mouse24g/general_block.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRateByte = 2;
constexpr int kLevelByte = 3;
constexpr int kFreeLevelsByte = 4;
constexpr int kDpiCodes = 5;
constexpr int kDpiCodesCleared = 16;  // bytes 5..20; separate codes of levels 9 and 10 run on to 24
constexpr int kLevelColours = 45;
constexpr int kColouredLevels = 8;
constexpr int kActiveCodeByte = 61;
constexpr int kMarkerByte = 144;
constexpr int kModeFlagsByte = 145;

uint8_t nibbles(const LedModeRecord& record)
{
    return uint8_t((uint32_t(record.parameterB) << 4) | (uint32_t(record.parameterA) & 0x0F));
}

// Values come from the caller as they are: only their low bits reach the byte.
uint8_t withHighNibble(uint8_t byte, int32_t value) { return uint8_t((byte & 0x0F) | (uint32_t(value) << 4)); }
uint8_t withLowNibble(uint8_t byte, int32_t value) { return uint8_t((byte & 0xF0) | (uint32_t(value) & 0x0F)); }

int colourCount(const LedModeRecord& record)
{
    return std::min<int>(uint8_t(record.colourCount), kLedColours);
}

// Clears the field of fieldBytes at offset and copies up to room colours of
// 3 bytes into it.
void copyColours(uint8_t* general, int offset, int fieldBytes, int room, const LedModeRecord& record,
                 int* stored = nullptr)
{
    std::memset(general + offset, 0, size_t(fieldBytes));
    const int count = std::min(colourCount(record), room);
    for (int i = 0; i < count; ++i)
        std::memcpy(general + offset + 3 * i, record.colours[i], 3);
    if (stored)
        *stored = count;
}

void fillMode(uint8_t* g, const LedModeRecord& r)
{
    switch (r.modeCode) {
    case 1:
        g[0x3E] = nibbles(r);
        g[0x3F] = r.parameterC == 3 ? 1 : 0;
        break;
    case 2:
        g[0x40] = withHighNibble(g[0x40], r.parameterB);
        std::memcpy(g + 0x41, r.colours[0], 3);
        break;
    case 3: {
        g[0x44] = nibbles(r);
        int stored = 0;
        copyColours(g, 0x46, 21, 7, r, &stored);
        g[0x45] = uint8_t(stored);
        break;
    }
    case 4:
        g[0x5B] = withLowNibble(g[0x5B], r.parameterA);
        break;
    case 5:
        g[0x5C] = nibbles(r);
        break;
    case 6:
        g[0x5D] = withHighNibble(g[0x5D], r.parameterB);
        copyColours(g, 0x5E, 30, 8, r);  // room for ten, at most eight given
        break;
    case 7:
        g[0x7C] = nibbles(r);
        copyColours(g, 0x7D, 6, 2, r);
        break;
    case 8:
        g[0x83] = nibbles(r);
        break;
    case 9:
        g[0x84] = nibbles(r);
        break;
    case 10:
        g[0x85] = withLowNibble(g[0x85], r.parameterA);
        break;
    default:
        break;
    }
}

}  // namespace

int ReportRateCode(int32_t reportRate)
{
    switch (reportRate) {
    case 0x125:
        return 1;
    case 0x250:
        return 2;
    case 0x1000:
        return 4;
    default:
        return 3;
    }
}

int UsedLevelCount(int32_t levelCount) { return std::clamp<int32_t>(levelCount, 0, kDpiLevelSlots); }

void FillGeneral(uint8_t* g, const MouseConfig& config)
{
    const int levels = UsedLevelCount(config.levelCount);
    const bool separate = config.separateXY != 0;

    g[0] = 0x64;
    g[kRateByte] = uint8_t((g[kRateByte] & 0x70) | ReportRateCode(config.reportRate) | (separate ? 0x80 : 0));
    g[kLevelByte] = uint8_t(((uint32_t(config.currentLevel) + 1) << 4) | uint32_t(levels));
    g[kFreeLevelsByte] = uint8_t(~((1u << levels) - 1));

    std::memset(g + kDpiCodes, 0, kDpiCodesCleared);
    int at = kDpiCodes;
    for (int level = 0; level < levels; ++level) {
        g[at++] = uint8_t(config.dpiLevels[level].xCode);
        if (separate)
            g[at++] = uint8_t(config.dpiLevels[level].yCode);
    }

    for (int level = 0; level < kColouredLevels; ++level)
        std::memcpy(g + kLevelColours + 3 * level, config.dpiLevels[level].colour, 3);
}

void FillLedModes(const MouseConfig& config, uint8_t* g)
{
    if (config.activeMode < 0 || config.activeMode >= kLedModeSlots)
        return;
    const int32_t activeCode = config.ledModes[config.activeMode].modeCode;
    if (activeCode == -1)
        return;

    g[kModeFlagsByte] &= uint8_t(~0x03);
    g[kActiveCodeByte] = uint8_t(activeCode);
    g[kMarkerByte] = 0xA5;
    if (activeCode == 0)
        g[kModeFlagsByte] = 3;

    for (const LedModeRecord& record : config.ledModes)
        if (record.modeCode != 0)
            fillMode(g, record);
}
