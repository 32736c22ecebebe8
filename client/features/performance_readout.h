#pragma once
// The machine figures of "GetPerformance": the processor clock, two places
// nothing computes, the rate of these calls and the physical memory in use.
// Each call samples them, keeps them and answers all five as texts with two
// decimals.
#include <QString>

#include <cstdint>
#include <functional>

// Physical memory in bytes.
struct MemoryStatus {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
};

// The processor clock in MHz: the time-stamp counter over a 50 ms pause. Where
// the processor has none, the steady clock's nanoseconds stand in for its
// ticks, which is no clock figure (and said so once in the log).
int cpuClockMHz();
// The clock for two readings of the counter's low 32 bits 50 ms apart: their
// difference as a signed 32-bit value (a wrap between them is harmless) over
// 50000.
int clockMHzFromTicks(std::uint32_t first, std::uint32_t second);

// MemTotal and MemAvailable of a /proc/meminfo text; false when either is
// missing or unreadable.
bool parseMemInfo(const QByteArray& text, MemoryStatus& status);
// The system's memory status from /proc/meminfo.
bool readMemoryStatus(MemoryStatus& status);

class PerformanceReadout {
public:
    // Where the figures come from; the real sources unless a test gives others.
    struct Sources {
        std::function<int()> clockMHz = cpuClockMHz;
        std::function<bool(MemoryStatus&)> memoryStatus = readMemoryStatus;
    };

    PerformanceReadout() = default;
    explicit PerformanceReadout(Sources sources) : sources_(std::move(sources)) {}

    // One "GetPerformance": samples, then the compact JSON array of the five
    // figures as texts.
    QString sample();

    // Figure 1 (clock in units of 1024 MHz) and figure 5 (memory in use in
    // units of 1000 MiB; kept when the status cannot be read).
    void samplePerformance();
    // Figure 4: the calls per second of the last closed window of more than
    // two seconds, times 500.
    void sampleCallRate();
    float figure(int place) const { return figures_[place - 1]; }

private:
    Sources sources_;
    float figures_[5] = {0, 0, 0, 0, 0};
    // The call-rate window, on the system clock; started by the first call.
    bool windowStarted_ = false;
    std::int64_t windowStartUs_ = 0;
    std::int64_t callCount_ = 0;
    double lastRate_ = 0;
};
