// Media keys of the mouse's key matrix.
#include "libs/mouse24g/key_matrix.h"

#include "libs/common/media_code.h"
#include "libs/mouse24g/mouse_config.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyMatrixTest, EveryMediaCodeHasItsMaskForm)
{
    const struct {
        int code;
        int32_t mask;
    } cases[] = {
        {33, 0x10022},    {34, 0x822},      {35, 0x422},      {36, 0x222},      {37, 0x122},     {38, 0x4022},
        {39, 0x8022},     {40, 0x1022},     {48, 0x100022},   {49, 0x200022},   {50, 0x20022},   {51, 0x1000022},
        {52, 0x2000022},  {53, 0x4000022},  {54, 0x8000022},  {55, 0x10000022}, {56, 0x20000022}, {57, 0x40000022},
        {41, -1},         {32, -1},         {0, -1},          {-1, -1},         {58, -1},        {0x7FFFFFFF, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaUsageToMask(MediaCodeUsage(c.code)), c.mask) << "media code " << c.code;
    EXPECT_EQ(MediaUsageToMask(0x0CD), 0x822);
    EXPECT_EQ(MediaUsageToMask(0x0CE), -1);
}

TEST(KeyMatrixTest, MediaEntriesAreRewrittenInPlaceUntilAnUnknownCode)
{
    int32_t matrix[kKeyMatrixEntries] = {0x2222, 0x0111, 0x3922};
    matrix[19] = 0x2822;  // media code 40, the last entry sent
    ASSERT_TRUE(ReplaceMediaEntries(matrix));
    EXPECT_EQ(matrix[0], 0x822);
    EXPECT_EQ(matrix[1], 0x0111);
    EXPECT_EQ(matrix[2], 0x40000022);
    EXPECT_EQ(matrix[19], 0x1022);

    int32_t unknown[kKeyMatrixEntries + 1] = {0x2222, 0x2922, 0x2322};
    unknown[kKeyMatrixEntries] = 0x2922;  // past the entries the mouse takes
    EXPECT_FALSE(ReplaceMediaEntries(unknown));
    EXPECT_EQ(unknown[0], 0x822) << "entries before the unknown code stay replaced";
    EXPECT_EQ(unknown[1], 0x2922);
    EXPECT_EQ(unknown[2], 0x2322);

    int32_t beyond[kKeyMatrixEntries + 1] = {};
    beyond[kKeyMatrixEntries] = 0x2922;
    EXPECT_TRUE(ReplaceMediaEntries(beyond)) << "an entry past the twentieth was read";
}

}  // namespace
