#include "common/log_ring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string drain(int size = 65536)
{
    std::vector<char> buffer(size, 'x');
    uint16_t count = logRingDrain(buffer.data(), size);
    for (int i = count; i < size; ++i)
        EXPECT_EQ(buffer[i], '\0') << "byte " << i << " after the copy is not NUL";
    return std::string(buffer.data(), count);
}

class LogRingTest : public ::testing::Test {
protected:
    void SetUp() override { logRingReset(); }
};

TEST_F(LogRingTest, EmptyRingDrainsNothing) { EXPECT_EQ(drain(), ""); }

TEST_F(LogRingTest, DrainReturnsAppendedBytesOnce)
{
    logRingAppend("abc", 3);
    EXPECT_EQ(drain(), "abc");
    EXPECT_EQ(drain(), "");
    logRingAppend("de", 2);
    EXPECT_EQ(drain(), "de");
}

TEST_F(LogRingTest, FullRingKeepsNewest63999BytesInOrder)
{
    std::string all;
    for (int i = 0; i < kLogRingSize; ++i)
        all.push_back(static_cast<char>('a' + i % 26));
    logRingAppend(all.data(), static_cast<int>(all.size()));
    EXPECT_EQ(drain(), all.substr(1));
}

TEST_F(LogRingTest, WrapsAcrossTheEndAfterDrains)
{
    std::string chunk(40000, 'p');
    logRingAppend(chunk.data(), 40000);
    EXPECT_EQ(drain().size(), 40000u);
    std::string second(30000, 'q');
    second[29999] = 'z';
    logRingAppend(second.data(), 30000);
    EXPECT_EQ(drain(), second);
}

TEST_F(LogRingTest, SmallBuffersCopyAtMostSizeMinusOne)
{
    logRingAppend("abcdef", 6);
    EXPECT_EQ(drain(1), "");
    EXPECT_EQ(drain(4), "abc");
    EXPECT_EQ(drain(), "def");
}

TEST_F(LogRingTest, LogPrintfFormatsAndCutsAt8191)
{
    logPrintf("%s %d.\r\n", "hidapi", 11);
    EXPECT_EQ(drain(), "hidapi 11.\r\n");
    std::string longText(10000, 'L');
    logPrintf("%s", longText.c_str());
    EXPECT_EQ(drain(), std::string(8191, 'L'));
}

}  // namespace
