#pragma once
// Hex dumps of buffers into the trace, one trace line per dump line: each byte
// as "%02x " (two lower-case digits and a blank). A dump line holds at most
// 170 bytes (a larger bytes-per-line counts as 170, and so does one below 1)
// and never more than its 512-character line: a byte that would not fit
// starts the next line.
//
// The keyboard library's copy (DEVLIB_KEYBOARD_FORM) begins each line with a
// prefix and has a grouped form; the mouse library's copy has neither.
#include <cstdint>

#if DEVLIB_KEYBOARD_FORM
// Lines begin with "<prefix> " when a prefix is given; a line after a full
// one begins with it again only when more bytes follow. After the last byte
// the rest of the line is emitted, also when it is empty.
void DumpHex(const void* data, int length, int bytesPerLine, const char* prefix);
// Like DumpHex, but an empty buffer emits nothing, every bytesPerGroup-th byte
// (counted across lines) is followed by two blanks, and a line stops taking
// bytes 10 characters before the end of its 512.
void DumpHexGrouped(const char* prefix, const void* data, int length, int bytesPerLine, int bytesPerGroup);
#else
void DumpHex(const void* data, int length, int bytesPerLine);
#endif

constexpr int kDumpMaxBytesPerLine = 170;
