// The pauses, local time, debugger output and Desktop folder of the device
// libraries, each replaceable by tests.
#include "platform/hid/hid_port.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

namespace rvl::hid {

namespace {

void realSleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

LocalTime realLocalTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    // tm counts years from 1900 and months from 0, hence the two additions. The nanoseconds are
    // cut, not rounded, to milliseconds: 987654321 gives 987.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     int(now.tv_nsec / 1000000)};
}

void realDebugOutput(const char* line)
{
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
}

// The slots never hold null: they start at the real functions, and exchange() stores the real one
// when asked to install null. The wrappers below therefore call without a check, and a swap from
// another thread is atomic.
std::atomic<SleepFunction> sleepFunction{&realSleep};
std::atomic<LocalTimeFunction> localTimeFunction{&realLocalTime};
std::atomic<DebugOutputFunction> debugOutputFunction{&realDebugOutput};

// Returns null when the real function was installed, so a caller can hand the result back to the
// same install function to restore what it replaced. Installing A returns null, installing B then
// returns A, and installing null returns B and brings the real function back.
template <typename F>
F exchange(std::atomic<F>& slot, F function, F real)
{
    const F previous = slot.exchange(function ? function : real);
    return previous == real ? nullptr : previous;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// XDG_DESKTOP_DIR="$HOME/Desktop" from user-dirs.dirs, as the desktop writes it.
std::string userDirsDesktop(const std::string& home)
{
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty())
        config = home + "/.config";
    // A missing file only makes the first getline fail, which ends in the empty result.
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string key = "XDG_DESKTOP_DIR=";
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home /home/u, "$HOME/Desktop" becomes /home/u/Desktop. A value that is still not
        // absolute is skipped and the search goes on.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return "";
}

}  // namespace

void sleepMs(unsigned ms) { sleepFunction.load()(ms); }
LocalTime localTime() { return localTimeFunction.load()(); }
void debugOutput(const char* utf8Line) { debugOutputFunction.load()(utf8Line ? utf8Line : ""); }

std::string desktopFolder()
{
    const std::string home = environment("HOME");
    std::string folder = environment("XDG_DESKTOP_DIR");
    if (folder.empty())
        folder = userDirsDesktop(home);
    return folder.empty() ? home + "/Desktop" : folder;
}

SleepFunction installSleep(SleepFunction function) { return exchange(sleepFunction, function, &realSleep); }
LocalTimeFunction installLocalTime(LocalTimeFunction function)
{
    return exchange(localTimeFunction, function, &realLocalTime);
}
DebugOutputFunction installDebugOutput(DebugOutputFunction function)
{
    return exchange(debugOutputFunction, function, &realDebugOutput);
}

}  // namespace rvl::hid
