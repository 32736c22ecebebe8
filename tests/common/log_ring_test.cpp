#include "common/log_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <map>
#include <sstream>
#include <string>
#include <thread>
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

// However the appends fall (one text longer than the ring, several that
// overflow it together, across the ring's end), a drain returns the newest
// 63,999 bytes of what came in since the last drain, in order.
TEST_F(LogRingTest, OverflowKeepsTheNewestBytesWhateverTheAppends)
{
    struct Case {
        const char* what;
        int drainedFirst;  // appended and drained before, to move the indices on
        std::vector<int> appends;
    } cases[] = {
        {"one text longer than the ring", 0, {70000}},
        {"two texts that overflow together", 0, {40000, 30000}},
        {"one byte too many", 0, {63999, 1}},
        {"exactly full", 0, {1, 63998}},
        {"across the end, overflowing", 50000, {20000, 50000}},
        {"across the end, longer than the ring", 63000, {100, 130000}},
    };
    for (const Case& c : cases) {
        logRingReset();
        std::string filler(c.drainedFirst, 'f');
        logRingAppend(filler.data(), c.drainedFirst);
        EXPECT_EQ(drain().size(), filler.size()) << c.what;
        std::string sent;
        for (int count : c.appends) {
            std::string text;
            for (int i = 0; i < count; ++i)
                text.push_back(static_cast<char>('!' + (sent.size() + text.size()) % 90));
            logRingAppend(text.data(), count);
            sent += text;
        }
        const size_t kept = std::min<size_t>(sent.size(), kLogRingSize - 1);
        EXPECT_EQ(drain(), sent.substr(sent.size() - kept)) << c.what;
    }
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

// Appliers log from pool threads while another thread drains: every line
// comes out whole, once, and in the order its thread wrote it.
TEST_F(LogRingTest, LinesFromSeveralThreadsComeOutWholeAndInOrder)
{
    constexpr int kThreads = 4, kLines = 500;  // well below the ring's size: nothing is overwritten
    std::atomic<int> writing{kThreads};
    std::string drained;
    std::thread drainer([&] {
        std::vector<char> buffer(kLogRingSize);
        while (writing > 0)
            drained.append(buffer.data(), logRingDrain(buffer.data(), kLogRingSize));
        drained.append(buffer.data(), logRingDrain(buffer.data(), kLogRingSize));
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                logPrintf("writer %d line %d\n", t, i);
            --writing;
        });
    for (std::thread& writer : writers)
        writer.join();
    drainer.join();

    std::map<int, int> nextLine;
    std::istringstream lines(drained);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d", &t, &i), 2) << "a broken line: " << line;
        EXPECT_EQ(i, nextLine[t]++) << "writer " << t << " out of order";
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
