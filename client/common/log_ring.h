#pragma once
// The in-memory log ring: logPrintf formats one text and appends it to a
// 64000-byte ring that keeps the newest 63,999 unread bytes.
#include <cstddef>
#include <cstdint>

constexpr int kLogRingSize = 64000;
constexpr int kLogLineSize = 8192;

int logPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends count bytes, overwriting the oldest unread bytes when full.
int logRingAppend(const char* bytes, int count);
// Clears buffer, copies at most size - 1 unread bytes into it and marks them
// read. Returns the number of bytes copied.
uint16_t logRingDrain(char* buffer, int size);
// Copies unread bytes after the read cursor, at most limit of them.
int logRingRead(char* buffer, int limit);
// Marks count bytes after the drop index as read.
void logRingCommit(int count);
// Empties the ring (tests).
void logRingReset();

// Creates a folder with all its missing parents.
void ensureDir(const char* path);
// Drains the ring twice a second into "Log/Log-<time>.txt" until
// logWriterStop is set. Nothing in the program starts it.
void logWriterLoop();
extern bool logWriterStop;
