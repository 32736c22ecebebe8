#include "features/performance_readout.h"

#include "common/log_ring.h"
#include "platform/clock.h"
#include "platform/sleep.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

namespace {

constexpr int kClockPauseMs = 50;

std::uint32_t counterLow32()
{
#if defined(__x86_64__) || defined(__i386__)
    return std::uint32_t(__rdtsc());
#else
    static const bool said = [] {
        logPrintf("Application Info: no time-stamp counter, the clock figure counts the steady clock's nanoseconds\n");
        return true;
    }();
    (void)said;
    using namespace std::chrono;
    return std::uint32_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
#endif
}

// The value of the "Name:   1234 kB" line, in bytes; false without it.
bool memInfoField(const QByteArray& text, const QByteArray& name, std::uint64_t& bytes)
{
    const QByteArray key = name + ':';
    int at = text.startsWith(key) ? 0 : text.indexOf('\n' + key);
    if (at < 0)
        return false;
    at += at == 0 ? key.size() : key.size() + 1;
    const int end = text.indexOf('\n', at);
    const QList<QByteArray> parts = text.mid(at, end < 0 ? -1 : end - at).simplified().split(' ');
    bool ok = false;
    const qulonglong value = parts.value(0).toULongLong(&ok);
    if (!ok || parts.size() != 2 || parts[1] != "kB" || value > (UINT64_MAX >> 10))
        return false;
    bytes = std::uint64_t(value) << 10;
    return true;
}

}  // namespace

int clockMHzFromTicks(std::uint32_t first, std::uint32_t second)
{
    return int(std::int32_t(second - first) / 50000);
}

int cpuClockMHz()
{
    const std::uint32_t first = counterLow32();
    rvl::sleepMs(kClockPauseMs);
    return clockMHzFromTicks(first, counterLow32());
}

bool parseMemInfo(const QByteArray& text, MemoryStatus& status)
{
    MemoryStatus read;
    if (!memInfoField(text, "MemTotal", read.total) || !memInfoField(text, "MemAvailable", read.available))
        return false;
    status = read;
    return true;
}

bool readMemoryStatus(MemoryStatus& status)
{
    QFile file("/proc/meminfo");
    // The file has no size: read until its end.
    return file.open(QIODevice::ReadOnly) && parseMemInfo(file.readAll(), status);
}

QString PerformanceReadout::sample()
{
    samplePerformance();
    sampleCallRate();
    QJsonArray answer;
    for (float value : figures_)
        answer.append(QString::number(value, 'f', 2));
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void PerformanceReadout::samplePerformance()
{
    // 1024, not 1000: the page shows the figure as it comes.
    const float clock = float(sources_.clockMHz() / 1024.0);
    qDebug("cpu:%.02f GHz", clock);
    figures_[0] = clock;

    MemoryStatus memory;
    if (!sources_.memoryStatus(memory))
        return;
    // Whole MiB first, then thousands of them.
    const std::int64_t usedMiB = std::int64_t(memory.total / 1048576) - std::int64_t(memory.available / 1048576);
    const float used = float(usedMiB / 1000.0);
    qDebug("use mem:%.02f GB", used);
    figures_[4] = used;
}

void PerformanceReadout::sampleCallRate()
{
    const std::int64_t now = rvl::systemTimeUs();
    if (!windowStarted_) {
        windowStarted_ = true;
        windowStartUs_ = now;
    }
    const double seconds = double(now - windowStartUs_) / 1000000.0;
    if (seconds > 2.0) {
        lastRate_ = double(callCount_) / seconds;
        callCount_ = 0;
        windowStartUs_ = now;
    }
    // The call that closes a window counts in the next one.
    ++callCount_;
    figures_[3] = float(lastRate_ * 1000 / 2);
}
