#pragma once
// A bounded wait on the Qt event loop for the browser tests and benchmarks:
// handles events as they come until the condition holds; false when it did
// not before the time-out, so the caller can say what it waited for.
#include <QCoreApplication>
#include <QTimer>

#include <functional>

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QTimer deadline;  // its expiry is an event too, so the wait always wakes
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    while (!condition()) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
