// The profile block built from the program's mouse record.
#include "libs/mouse24g/general_block.h"

#include "simulated_mouse.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mousetest;

// The block as the mouse gave it: every byte 0xEE, so that kept bytes show.
Bytes filled(const MouseConfig& config)
{
    std::vector<uint8_t> general(kGeneralSize, 0xEE);
    FillGeneral(general.data(), config);
    FillLedModes(config, general.data());
    return general;
}

TEST(GeneralBlockTest, DefaultRecordGivesTheGoldenBlock)
{
    ASSERT_EQ(goldenDefaultBlock().size(), size_t(2 * kGeneralSize));
    EXPECT_EQ(hex(filled(defaultConfig())), goldenDefaultBlock());
}

TEST(GeneralBlockTest, RecordFieldsReachTheirBytes)
{
    struct Byte {
        int offset;
        uint8_t value;
    };
    const struct {
        const char* name;
        std::function<void(MouseConfig&)> edit;
        std::vector<Byte> bytes;
    } cases[] = {
        {"active index 10: no LED field, no marker", [](MouseConfig& c) { c.activeMode = 10; },
         {{0, 0x64}, {3, 0x24}, {5, 0x0B}, {45, 0xFF}, {61, 0x00}, {62, 0x00}, {144, 0xEE}, {145, 0xEE}}},
        {"active index -1", [](MouseConfig& c) { c.activeMode = -1; }, {{61, 0x00}, {144, 0xEE}}},
        {"active code -1", [](MouseConfig& c) { c.ledModes[2].modeCode = -1; },
         {{61, 0x00}, {64, 0x00}, {144, 0xEE}, {145, 0xEE}}},
        {"active code 0", [](MouseConfig& c) { c.activeMode = 0; }, {{61, 0x00}, {144, 0xA5}, {145, 0x03}}},
        {"level count 4, current 1", [](MouseConfig&) {},
         {{3, 0x24}, {4, 0xF0}, {5, 11}, {6, 19}, {7, 39}, {8, 49}, {9, 0}, {20, 0}, {21, 0xEE}}},
        {"rate 0x250", [](MouseConfig& c) { c.reportRate = 0x250; }, {{2, 0x62}}},
        {"rate 0x125", [](MouseConfig& c) { c.reportRate = 0x125; }, {{2, 0x61}}},
        {"rate 0x1000", [](MouseConfig& c) { c.reportRate = 0x1000; }, {{2, 0x64}}},
        {"rate 1000 decimal", [](MouseConfig& c) { c.reportRate = 1000; }, {{2, 0x63}}},
        {"separate XY",
         [](MouseConfig& c) {
             c.separateXY = 1;
             c.dpiLevels[0].yCode = 0x155;  // only the low byte is sent
         },
         {{2, 0xE3}, {5, 11}, {6, 0x55}, {7, 19}, {8, 19}, {11, 49}, {12, 49}, {13, 0}}},
        {"separate XY, ten levels run on to byte 24",
         [](MouseConfig& c) {
             c.separateXY = 1;
             c.levelCount = 10;
             for (int i = 0; i < 10; ++i) {
                 c.dpiLevels[i].xCode = 0x10 + i;
                 c.dpiLevels[i].yCode = 0x20 + i;
             }
         },
         {{3, 0x2A}, {4, 0x00}, {5, 0x10}, {6, 0x20}, {23, 0x19}, {24, 0x29}, {25, 0xEE}}},
        // Counts the block cannot hold are cut to 0..10 before they index the
        // levels or shift the mask.
        {"level count 11 counts as 10", [](MouseConfig& c) { c.levelCount = 11; },
         {{3, 0x2A}, {4, 0x00}, {8, 49}, {9, 0}, {14, 0}, {15, 0}}},
        {"huge level count", [](MouseConfig& c) { c.levelCount = INT_MAX; }, {{3, 0x2A}, {4, 0x00}}},
        {"negative level count counts as 0", [](MouseConfig& c) { c.levelCount = -1; },
         {{3, 0x20}, {4, 0xFF}, {5, 0}, {20, 0}}},
        {"huge current level keeps its low bits", [](MouseConfig& c) { c.currentLevel = INT_MAX; }, {{3, 0x04}}},
        {"negative parameters keep their low bits",
         [](MouseConfig& c) {
             c.ledModes[1].parameterA = -1;
             c.ledModes[1].parameterB = -1;
         },
         {{62, 0xFF}}},
        {"mode 1 flag", [](MouseConfig& c) { c.ledModes[1].parameterC = 3; }, {{63, 0x01}}},
        {"mode 3 with 9 colours stores 7", [](MouseConfig& c) { c.ledModes[3].colourCount = 9; },
         {{69, 7}, {88, 0xFF}, {90, 0xFF}}},
        {"only the colour count's low byte counts", [](MouseConfig& c) { c.ledModes[3].colourCount = 0x102; },
         {{69, 2}, {75, 0}, {90, 0}}},
        {"mode 7 holds two colours", [](MouseConfig& c) { c.ledModes[7].colourCount = 8; },
         {{130, 0x00}, {131, 0x43}}},
        {"the later of two records of one mode stands",
         [](MouseConfig& c) {
             c.ledModes[9].modeCode = 5;
             c.ledModes[9].parameterA = 1;
             c.ledModes[9].parameterB = 2;
         },
         {{92, 0x21}, {132, 0xEE}}},
        {"mode codes outside 1..10 write nothing", [](MouseConfig& c) { c.ledModes[9].modeCode = 11; },
         {{132, 0xEE}}},
        {"mode 10", [](MouseConfig& c) { c.ledModes[9].modeCode = 10; }, {{133, 0xE3}}},
    };
    for (const auto& c : cases) {
        MouseConfig config = defaultConfig();
        c.edit(config);
        const std::vector<uint8_t> general = filled(config);
        for (const Byte& byte : c.bytes)
            EXPECT_EQ(int(general[size_t(byte.offset)]), int(byte.value)) << c.name << ", byte " << byte.offset;
    }
}

TEST(GeneralBlockTest, UsedLevelCount)
{
    const struct {
        int32_t count, used;
    } cases[] = {{0, 0}, {4, 4}, {10, 10}, {11, 10}, {INT_MAX, 10}, {-1, 0}, {INT_MIN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(UsedLevelCount(c.count), c.used) << c.count;
}

}  // namespace
