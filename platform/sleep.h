#pragma once
// Sleep seam: every deliberate pause of the program goes through sleepMs(), so
// that tests run without waiting and can still check which pauses were made.
#include <mutex>
#include <vector>

namespace rvl {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMs(int ms) = 0;
};

// Pauses the calling thread through the installed sleeper (the real one unless
// a test installed another).
void sleepMs(int ms);

// Installs a sleeper for the whole process and returns the one it replaces;
// nullptr puts the real sleeper back.
Sleeper* installSleeper(Sleeper* sleeper);

// Records each pause instead of sleeping. Safe to use from several threads.
class RecordingSleeper : public Sleeper {
public:
    void sleepMs(int ms) override;
    std::vector<int> pauses() const;
    void clear();

private:
    mutable std::mutex mutex_;  // guards pauses_
    std::vector<int> pauses_;
};

// Installs a sleeper for the lifetime of the guard (tests).
class ScopedSleeper {
public:
    explicit ScopedSleeper(Sleeper* sleeper) : previous_(installSleeper(sleeper)) {}
    ~ScopedSleeper() { installSleeper(previous_); }
    ScopedSleeper(const ScopedSleeper&) = delete;
    ScopedSleeper& operator=(const ScopedSleeper&) = delete;

private:
    Sleeper* previous_;
};

}  // namespace rvl
