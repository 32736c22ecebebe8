#pragma once
// Tracing of a device library: a process-wide trace level and the sink every
// trace line goes through (debugger output, or a log file on the Desktop).
// Each library carries its own copy, so each has its own level and sink.
//
// Trace level: 0 off; 1 debugger output; 2 log file; any other value that is
// not 0 debugger output. Nothing in the program sets it, so the delivered
// system traces nothing; the facility serves diagnosis.
#include <cstdarg>
#include <string>

#define DEVLIB_EXPORT extern "C" __attribute__((visibility("default")))
#define DEVLIB_PRINTF(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))

// Stores the trace level; a level other than 0 then runs InitDebug().
DEVLIB_EXPORT void SetDebug(int level);

// Chooses the sink for the current level and writes the start line.
void InitDebug();

int TraceLevel();

// One line of debugger output, "QZDLL  " before the message, the whole line
// cut to 511 characters. Nothing at level 0.
void TraceDebugger(const char* format, ...) DEVLIB_PRINTF(1, 2);
void TraceDebuggerV(const char* format, va_list args);
// One line appended to the log file: a carriage return, "mm:ss.mmm   " of the
// local time, then the message. The file is opened and closed for every line.
// Nothing at level 0.
void TraceFile(const char* format, ...) DEVLIB_PRINTF(1, 2);
void TraceFileV(const char* format, va_list args);

// The current sink: TraceDebuggerV until InitDebug() chose the log file.
using TraceFunction = void (*)(const char* format, va_list args);
TraceFunction TraceSink();

// One trace line through the current sink.
void Trace(const char* format, ...) DEVLIB_PRINTF(1, 2);

// "<Desktop>/QZLog.txt", as InitDebug() formed it (empty before).
std::string TraceLogPath();

// Debugger output lines hold at most this many characters.
constexpr int kTraceLineSize = 512;
