#pragma once
// Calls that may block on a special file (a FIFO, a device without end): run
// on a thread of their own so that a regression fails the test instead of
// hanging it.
#include <QFile>
#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// call's result, or nothing when it did not end in time. The bound only
// matters when it fails. release() then lets the call go (a FIFO opened for
// writing and closed); a call that still runs on is left behind.
inline std::optional<bool> endsInTime(std::function<bool()> call, std::function<void()> release = {})
{
    std::packaged_task<bool()> task(std::move(call));
    std::future<bool> result = task.get_future();
    std::thread thread(std::move(task));
    if (result.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
        thread.join();
        return result.get();
    }
    if (release)
        release();
    if (result.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
        thread.join();
    else
        thread.detach();
    return std::nullopt;
}

// A reader blocked in opening the FIFO for reading goes on once a writer
// comes and goes.
inline void releaseFifo(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}
