#pragma once
// What the device library tests observe: the pauses made on the test's own
// thread (other threads, such as the mouse's notify thread, are paced by a
// 1 ms sleep instead, so that they neither spin nor wait, and can be held in
// a pause), the debugger output lines, a fixed local time, and a Desktop
// folder of the test's own.
#include "platform/hid/hid_port.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace libtest {

struct SeamState {
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id testThread;
    std::vector<unsigned> pauses;       // on the test thread
    std::vector<unsigned> otherPauses;  // on every other thread
    std::vector<std::string> lines;
    std::function<void(unsigned)> onPause;  // runs on the test thread, after recording
    bool holdOthers = false;
    int othersHeld = 0;
};

inline SeamState& seamState()
{
    static SeamState state;
    return state;
}

inline void recordPause(unsigned ms)
{
    SeamState& s = seamState();
    std::function<void(unsigned)> onPause;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (std::this_thread::get_id() != s.testThread) {
            s.otherPauses.push_back(ms);
        } else {
            s.pauses.push_back(ms);
            onPause = s.onPause;
        }
    }
    if (onPause) {
        onPause(ms);
    } else if (std::this_thread::get_id() != s.testThread) {
        std::unique_lock<std::mutex> lock(s.mutex);
        if (!s.holdOthers) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        ++s.othersHeld;
        s.changed.notify_all();
        s.changed.wait(lock, [&] { return !s.holdOthers; });
        --s.othersHeld;
    }
}

inline void recordLine(const char* line)
{
    SeamState& s = seamState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.lines.push_back(line);
    }
    s.changed.notify_all();
}

// 2026-03-04 05:06:07.089
inline rvl::hid::LocalTime fixedTime() { return {2026, 3, 4, 5, 6, 7, 89}; }

class LibrarySeams {
public:
    LibrarySeams()
    {
        {
            std::lock_guard<std::mutex> lock(seamState().mutex);
            seamState().testThread = std::this_thread::get_id();
        }
        clear();
        rvl::hid::installSleep(&recordPause);
        rvl::hid::installDebugOutput(&recordLine);
        rvl::hid::installLocalTime(&fixedTime);
        setenv("XDG_DESKTOP_DIR", desktop_.path().toLocal8Bit().constData(), 1);
    }
    ~LibrarySeams()
    {
        releaseOtherThreads();
        unsetenv("XDG_DESKTOP_DIR");
        rvl::hid::installLocalTime(nullptr);
        rvl::hid::installDebugOutput(nullptr);
        rvl::hid::installSleep(nullptr);
    }
    LibrarySeams(const LibrarySeams&) = delete;
    LibrarySeams& operator=(const LibrarySeams&) = delete;

    std::string desktop() const { return desktop_.path().toStdString(); }

    // Runs action at every later pause of the test thread (a device that
    // comes back while the library waits), until clear().
    static void onPause(std::function<void(unsigned)> action)
    {
        std::lock_guard<std::mutex> lock(seamState().mutex);
        seamState().onPause = std::move(action);
    }

    // Holds every other thread in its next pause; true once one is held
    // (waits at most 10 s).
    static bool holdOtherThreads()
    {
        std::unique_lock<std::mutex> lock(seamState().mutex);
        seamState().holdOthers = true;
        return seamState().changed.wait_for(lock, std::chrono::seconds(10),
                                             [] { return seamState().othersHeld > 0; });
    }
    static void releaseOtherThreads()
    {
        {
            std::lock_guard<std::mutex> lock(seamState().mutex);
            seamState().holdOthers = false;
        }
        seamState().changed.notify_all();
    }

    static void clear()
    {
        std::lock_guard<std::mutex> lock(seamState().mutex);
        seamState().onPause = nullptr;
        seamState().pauses.clear();
        seamState().otherPauses.clear();
        seamState().lines.clear();
    }
    static std::vector<unsigned> pauses()
    {
        std::lock_guard<std::mutex> lock(seamState().mutex);
        return seamState().pauses;
    }
    static std::vector<unsigned> otherPauses()
    {
        std::lock_guard<std::mutex> lock(seamState().mutex);
        return seamState().otherPauses;
    }
    static std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(seamState().mutex);
        return seamState().lines;
    }
    static bool hasLine(const std::string& line)
    {
        const std::vector<std::string> all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Waits (at most 10 s) until a debugger line equal to line was written.
    static bool waitForLine(const std::string& line)
    {
        std::unique_lock<std::mutex> lock(seamState().mutex);
        return seamState().changed.wait_for(lock, std::chrono::seconds(10), [&] {
            const auto& all = seamState().lines;
            return std::find(all.begin(), all.end(), line) != all.end();
        });
    }

private:
    QTemporaryDir desktop_;
};

}  // namespace libtest
