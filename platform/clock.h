#pragma once
// Clock seam: every reading of the system clock goes through systemTimeUs(),
// so that tests can set the time instead of waiting for it.
#include <atomic>
#include <cstdint>

namespace rvl {

class Clock {
public:
    virtual ~Clock() = default;
    // The system (wall-clock) time in microseconds since 1970-01-01 UTC.
    virtual std::int64_t systemTimeUs() = 0;
};

// The time of the installed clock (the real one unless a test installed another).
std::int64_t systemTimeUs();

// Installs a clock for the whole process and returns the one it replaces;
// nullptr puts the real clock back.
Clock* installClock(Clock* clock);

// A clock that stands still until it is set or advanced; installs itself for
// its lifetime. Safe to read from several threads.
class SettableClock : public Clock {
public:
    explicit SettableClock(std::int64_t startUs = 0) : now_(startUs), previous_(installClock(this)) {}
    ~SettableClock() override { installClock(previous_); }
    SettableClock(const SettableClock&) = delete;
    SettableClock& operator=(const SettableClock&) = delete;

    std::int64_t systemTimeUs() override { return now_.load(); }
    void set(std::int64_t us) { now_.store(us); }
    void advanceUs(std::int64_t us) { now_.fetch_add(us); }

private:
    std::atomic<std::int64_t> now_;
    Clock* previous_;
};

}  // namespace rvl
