#include "platform/sleep.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace rvl {
namespace {

class RealSleeper : public Sleeper {
public:
    void sleepMs(int ms) override
    {
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

RealSleeper realSleeper;
std::atomic<Sleeper*> current{&realSleeper};

}  // namespace

void sleepMs(int ms) { current.load()->sleepMs(ms); }

Sleeper* installSleeper(Sleeper* sleeper)
{
    Sleeper* previous = current.exchange(sleeper ? sleeper : &realSleeper);
    return previous == &realSleeper ? nullptr : previous;
}

void RecordingSleeper::sleepMs(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pauses_.push_back(ms);
}

std::vector<int> RecordingSleeper::pauses() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
}

void RecordingSleeper::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    pauses_.clear();
}

}  // namespace rvl
