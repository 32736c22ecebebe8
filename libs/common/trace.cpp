#include "libs/common/trace.h"

#include "platform/hid/hid_port.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<int> traceLevel{0};
std::atomic<TraceFunction> traceSink{&TraceDebuggerV};

// Formed by InitDebug(), read by every file line, possibly on another thread.
// Plain storage, so that a line traced while the library unloads still finds it.
std::mutex logPathMutex;
char logPath[4096];

std::string formatText(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return std::string();
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(size_t(length));
    return text;
}

// Cuts a UTF-8 text to at most limit bytes without splitting a character.
void cutText(std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return;
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

}  // namespace

DEVLIB_EXPORT void SetDebug(int level)
{
    traceLevel.store(level);
    if (level != 0)
        InitDebug();
}

int TraceLevel() { return traceLevel.load(); }

TraceFunction TraceSink() { return traceSink.load(); }

std::string TraceLogPath()
{
    std::lock_guard<std::mutex> lock(logPathMutex);
    return std::string(logPath);
}

void InitDebug()
{
    const std::string path = rvl::hid::desktopFolder() + "/QZLog.txt";
    {
        std::lock_guard<std::mutex> lock(logPathMutex);
        std::snprintf(logPath, sizeof logPath, "%s", path.c_str());
    }
    traceSink.store(&TraceDebuggerV);
    if (traceLevel.load() == 2) {
        // Opening for writing empties the log of an earlier session.
        if (FILE* file = std::fopen(TraceLogPath().c_str(), "w")) {
            std::fclose(file);
            traceSink.store(&TraceFileV);
        } else {
            TraceDebugger("Open Log failed");
        }
    }
    const rvl::hid::LocalTime now = rvl::hid::localTime();
    Trace("InitDebug  %04u-%02u-%02u %02u:%02u", unsigned(now.year), unsigned(now.month), unsigned(now.day),
          unsigned(now.hour), unsigned(now.minute));
}

void TraceDebuggerV(const char* format, va_list args)
{
    if (traceLevel.load() == 0)
        return;
    std::string line = "QZDLL  " + formatText(format, args);
    cutText(line, kTraceLineSize - 1);
    rvl::hid::debugOutput(line.c_str());
}

void TraceDebugger(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceDebuggerV(format, args);
    va_end(args);
}

void TraceFileV(const char* format, va_list args)
{
    if (traceLevel.load() == 0)
        return;
    FILE* file = std::fopen(TraceLogPath().c_str(), "a");
    if (!file) {
        rvl::hid::debugOutput("Open Log failed");
        return;
    }
    const rvl::hid::LocalTime now = rvl::hid::localTime();
    std::fprintf(file, "\r%02u:%02u.%03u   ", unsigned(now.minute), unsigned(now.second),
                 unsigned(now.millisecond));
    std::vfprintf(file, format, args);
    std::fclose(file);
}

void TraceFile(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceFileV(format, args);
    va_end(args);
}

void Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    traceSink.load()(format, args);
    va_end(args);
}
