// The performance readout: the clock and memory figures from their sources,
// the call-rate window on a set clock, the counter arithmetic and the
// /proc/meminfo reader.
#include "features/performance_readout.h"
#include "platform/clock.h"
#include "platform/sleep.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;

PerformanceReadout::Sources fixedSources(int mhz, bool memoryKnown, std::uint64_t total, std::uint64_t available)
{
    PerformanceReadout::Sources sources;
    sources.clockMHz = [mhz] { return mhz; };
    sources.memoryStatus = [=](MemoryStatus& status) {
        if (!memoryKnown)
            return false;
        status = {total, available};
        return true;
    };
    return sources;
}

TEST(PerformanceReadoutTest, FiguresAreAnsweredAsTextsWithTwoDecimals)
{
    rvl::SettableClock clock;
    const struct {
        int mhz;
        std::uint64_t total, available;
        const char* answer;
    } cases[] = {
        {3000, 16 * GiB, 8 * GiB, R"(["2.93","0.00","0.00","0.00","8.19"])"},
        {0, 8 * GiB, 8 * GiB, R"(["0.00","0.00","0.00","0.00","0.00"])"},
        // Whole MiB are taken before the difference: 1.5 MiB - 0.5 MiB is 1 - 0.
        {1024, 3 * 512 * 1024, 512 * 1024, R"(["1.00","0.00","0.00","0.00","0.00"])"},
        {4400, 64 * GiB, 1 * GiB, R"(["4.30","0.00","0.00","0.00","64.51"])"},
    };
    for (const auto& c : cases) {
        PerformanceReadout readout(fixedSources(c.mhz, true, c.total, c.available));
        EXPECT_EQ(readout.sample(), QString(c.answer)) << c.mhz;
    }
}

TEST(PerformanceReadoutTest, UnreadableMemoryStatusKeepsTheLastFigure)
{
    rvl::SettableClock clock;
    bool known = true;
    PerformanceReadout::Sources sources = fixedSources(3000, true, 16 * GiB, 8 * GiB);
    sources.memoryStatus = [&known](MemoryStatus& status) {
        status = {16 * GiB, 8 * GiB};
        return known;
    };
    PerformanceReadout readout(sources);
    readout.sample();
    known = false;
    EXPECT_EQ(readout.sample(), QString(R"(["2.93","0.00","0.00","0.00","8.19"])"));
}

// Calls every 500 ms: the first window closes at 2.5 s with 5 calls counted
// (2 a second), the closing call counting in the next window.
TEST(PerformanceReadoutTest, CallRateFollowsWindowsOfMoreThanTwoSeconds)
{
    rvl::SettableClock clock(1'700'000'000'000'000);
    PerformanceReadout readout(fixedSources(0, false, 0, 0));
    const struct {
        std::int64_t atMs;
        const char* rate;
    } calls[] = {
        {0, "0.00"},       {500, "0.00"},    {1000, "0.00"},    {1500, "0.00"},
        {2000, "0.00"},    {2500, "1000.00"}, {3000, "1000.00"}, {4000, "1000.00"},
        // Window from 2.5 s: the calls at 2.5, 3 and 4 s over 2.1 s.
        {4600, "714.29"},  {4601, "714.29"},
        // A window that no call closes for a minute: 2 calls over 60 s.
        {64601, "16.67"},
    };
    const std::int64_t start = clock.systemTimeUs();
    for (const auto& c : calls) {
        clock.set(start + c.atMs * 1000);
        const QJsonArray figures = QJsonDocument::fromJson(readout.sample().toUtf8()).array();
        EXPECT_EQ(figures.at(3).toString(), QString(c.rate)) << "call at " << c.atMs << " ms";
    }
}

TEST(PerformanceReadoutTest, TenThousandCallsInARowStayWellFormed)
{
    // The real counter without its pauses; a millisecond between calls.
    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper scoped(&sleeper);
    rvl::SettableClock clock(1'700'000'000'000'000);
    PerformanceReadout::Sources sources = fixedSources(0, true, 16 * GiB, 8 * GiB);
    sources.clockMHz = cpuClockMHz;
    PerformanceReadout readout(sources);
    QString answer;
    for (int i = 0; i < 10000; ++i) {
        clock.advanceUs(1000);
        answer = readout.sample();
    }
    const QJsonArray figures = QJsonDocument::fromJson(answer.toUtf8()).array();
    ASSERT_EQ(figures.size(), 5) << answer.toStdString();
    for (const QJsonValue& figure : figures)
        EXPECT_TRUE(figure.isString()) << answer.toStdString();
    // 1000 calls a second, times 500.
    EXPECT_EQ(figures.at(3).toString(), "500000.00");
    EXPECT_EQ(figures.at(4).toString(), "8.19");
    EXPECT_EQ(sleeper.pauses(), std::vector<int>(10000, 50));
}

TEST(CpuClockTest, TicksOverFiftyMillisecondsGiveMegahertz)
{
    const struct {
        std::uint32_t first, second;
        int mhz;
    } cases[] = {
        {0, 150'000'000, 3000},
        {1000, 1000 + 149'999'999, 2999},  // cut, not rounded
        {0xFFFFFFF0u, 150'000'000u - 16u, 3000},  // the low word wraps between the reads
        {7, 7, 0},
        {100, 50, 0},  // less than one MHz backwards
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockMHzFromTicks(c.first, c.second), c.mhz) << c.first << " " << c.second;

    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper scoped(&sleeper);
    EXPECT_GE(cpuClockMHz(), 0);
    EXPECT_EQ(sleeper.pauses(), std::vector<int>{50});
}

TEST(MemInfoTest, TotalAndAvailableAreRead)
{
    const struct {
        const char* text;
        bool ok;
        std::uint64_t total, available;
    } cases[] = {
        {"MemTotal:       16384 kB\nMemFree:  1 kB\nMemAvailable:    8192 kB\n", true, 16384 * 1024, 8192 * 1024},
        {"MemAvailable: 2 kB\nMemTotal: 3 kB", true, 3 * 1024, 2 * 1024},
        {"SwapMemTotal: 9 kB\nMemTotal: 3 kB\nMemAvailable: 2 kB", true, 3 * 1024, 2 * 1024},
        {"MemTotal: 3 kB extra\nMemAvailable: 2 kB", false, 0, 0},
        {"MemTotal: 16384 kB\nMemFree: 1 kB\n", false, 0, 0},  // kernels before 3.14
        {"MemTotal: x kB\nMemAvailable: 1 kB\n", false, 0, 0},
        {"MemTotal: 5 MB\nMemAvailable: 1 kB\n", false, 0, 0},
        {"MemTotal: 99999999999999999999 kB\nMemAvailable: 1 kB\n", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        MemoryStatus status{7, 7};
        EXPECT_EQ(parseMemInfo(c.text, status), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(status.total, c.total) << c.text;
            EXPECT_EQ(status.available, c.available) << c.text;
        } else {
            EXPECT_EQ(status.total, 7u) << "a failed read leaves the status alone: " << c.text;
        }
    }
    MemoryStatus status;
    ASSERT_TRUE(readMemoryStatus(status));
    EXPECT_GT(status.total, status.available);
}

}  // namespace
