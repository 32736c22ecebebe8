#include "common/log_ring.h"

#include "platform/sleep.h"

#include <QDir>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

bool logWriterStop = false;

namespace {

// Positions run 0..kLogRingSize-1 and wrap. The unread bytes are those after
// dropIndex up to, not including, writeIndex; one position always separates
// the newest byte from the oldest.
struct LogRing {
    uint16_t dropIndex = kLogRingSize - 1;
    uint16_t writeIndex = 0;
    uint16_t readCursor = 0;
};

LogRing ring;
// Apart from the indices, which do not start at zero: held beside them the
// bytes were initialised data, 64000 bytes read in from the program's file at
// start; on their own they are zero pages that take memory only once the
// log reaches them.
char ringBytes[kLogRingSize];
// Appliers log from pool threads while the main thread logs too: one mutex
// serialises every append and drain. It guards `ring` and `ringBytes`.
std::mutex ringMutex;

uint16_t next(uint16_t position) { return position + 1 == kLogRingSize ? 0 : position + 1; }

// Copies in at most two pieces and moves both indices once: as if the bytes
// went in one at a time, each overwriting the oldest unread byte when full.
int appendLocked(const char* bytes, int count)
{
    if (count <= 0)
        return count;
    // Of a text longer than the ring only its newest kLogRingSize bytes would
    // stay in place; the earlier ones are overwritten by them.
    const int skipped = count > kLogRingSize ? count - kLogRingSize : 0;
    int position = (ring.writeIndex + skipped) % kLogRingSize;
    for (int done = skipped; done < count;) {
        const int piece = std::min(count - done, kLogRingSize - position);
        std::memcpy(ringBytes + position, bytes + done, static_cast<size_t>(piece));
        done += piece;
        position = (position + piece) % kLogRingSize;
    }
    const int unread = (ring.writeIndex - ring.dropIndex - 1 + 2 * kLogRingSize) % kLogRingSize;
    const int kept = static_cast<int>(std::min<long long>(static_cast<long long>(unread) + count, kLogRingSize - 1));
    ring.writeIndex = static_cast<uint16_t>(position);
    ring.dropIndex = static_cast<uint16_t>((position - kept - 1 + 2 * kLogRingSize) % kLogRingSize);
    return count;
}

int readLocked(char* buffer, int limit)
{
    int copied = 0;
    while (copied < limit) {
        ring.readCursor = next(ring.readCursor);
        if (ring.readCursor == ring.writeIndex)
            break;
        buffer[copied++] = ringBytes[ring.readCursor];
    }
    return copied;
}

void commitLocked(int count)
{
    for (int i = 0; i < count; ++i) {
        uint16_t moved = next(ring.dropIndex);
        if (moved == ring.writeIndex)
            break;
        ring.dropIndex = moved;
    }
}

}  // namespace

int logPrintf(const char* format, ...)
{
    char line[kLogLineSize];
    line[0] = '\0';  // what is appended when formatting fails
    va_list args;
    va_start(args, format);
    vsnprintf(line, kLogLineSize, format, args);  // at most 8191 characters and the NUL
    va_end(args);
    std::lock_guard<std::mutex> lock(ringMutex);
    appendLocked(line, static_cast<int>(strnlen(line, kLogLineSize - 1)));
    return 0;
}

int logRingAppend(const char* bytes, int count)
{
    std::lock_guard<std::mutex> lock(ringMutex);
    return appendLocked(bytes, count);
}

uint16_t logRingDrain(char* buffer, int size)
{
    if (size <= 0)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    std::lock_guard<std::mutex> lock(ringMutex);
    ring.readCursor = ring.dropIndex;
    int copied = readLocked(buffer, size - 1);
    commitLocked(copied);
    return static_cast<uint16_t>(copied);
}

int logRingRead(char* buffer, int limit)
{
    std::lock_guard<std::mutex> lock(ringMutex);
    return readLocked(buffer, limit);
}

void logRingCommit(int count)
{
    std::lock_guard<std::mutex> lock(ringMutex);
    commitLocked(count);
}

void logRingReset()
{
    std::lock_guard<std::mutex> lock(ringMutex);
    ring = LogRing{};
    std::memset(ringBytes, 0, sizeof ringBytes);
}

void ensureDir(const char* path)
{
    QDir dir(QString::fromLocal8Bit(path));
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
}

void logWriterLoop()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char fileName[256] = {};
    snprintf(fileName, sizeof fileName, "%s/Log-%4d-%02d-%02d %02d%02d%02d.txt", "Log",
             local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
             local.tm_sec);
    ensureDir("Log");

    FILE* file = nullptr;
    for (int attempt = 0; !logWriterStop && !file; ++attempt) {
        if (attempt == 20)
            return;
        file = std::fopen(fileName, "wb");
        if (!file)
            rvl::sleepMs(500);
    }
    if (!file)
        return;

    std::vector<char> buffer(65536);
    auto drainToFile = [&] {
        uint16_t count = logRingDrain(buffer.data(), static_cast<int>(buffer.size()));
        if (count > 0) {
            std::fwrite(buffer.data(), 1, count, file);
            std::fflush(file);
        }
    };
    while (!logWriterStop) {
        drainToFile();
        rvl::sleepMs(500);
    }
    drainToFile();
    std::fclose(file);
}
