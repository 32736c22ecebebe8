#include "platform/clock.h"

#include <chrono>

namespace rvl {
namespace {

class RealClock : public Clock {
public:
    std::int64_t systemTimeUs() override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

RealClock realClock;
std::atomic<Clock*> current{&realClock};

}  // namespace

std::int64_t systemTimeUs() { return current.load()->systemTimeUs(); }

Clock* installClock(Clock* clock)
{
    Clock* previous = current.exchange(clock ? clock : &realClock);
    return previous == &realClock ? nullptr : previous;
}

}  // namespace rvl
