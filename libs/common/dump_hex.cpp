#include "libs/common/dump_hex.h"

#include "libs/common/trace.h"

#include <cstdio>
#include <string>

namespace {

struct DumpForm {
    const char* prefix;    // null: none
    int bytesPerGroup;     // 0: no groups
    size_t lineLimit;      // characters a line may hold
    bool emptyEmitsNothing;
};

void emit(const std::string& line) { Trace("%s", line.c_str()); }

void dumpLines(const DumpForm& form, const void* data, int length, int bytesPerLine)
{
    if (TraceLevel() == 0 || !data)
        return;
    if (length < 0)
        length = 0;
    if (length == 0 && form.emptyEmitsNothing)
        return;
    if (bytesPerLine < 1 || bytesPerLine > kDumpMaxBytesPerLine)
        bytesPerLine = kDumpMaxBytesPerLine;

    // The widest item is "xx" and two blanks; a prefix leaves room for one.
    constexpr size_t kWidestItem = 4;
    std::string start;
    if (form.prefix) {
        start = std::string(form.prefix) + " ";
        if (start.size() > form.lineLimit - kWidestItem)
            start.resize(form.lineLimit - kWidestItem);
    }

    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::string line = start;
    int inLine = 0;
    for (int i = 0; i < length; ++i) {
        char item[8];
        const bool groupEnd = form.bytesPerGroup > 0 && (i + 1) % form.bytesPerGroup == 0;
        const int itemLength = std::snprintf(item, sizeof item, "%02x%s", unsigned(bytes[i]), groupEnd ? "  " : " ");
        if (line.size() + size_t(itemLength) > form.lineLimit) {
            emit(line);
            line = start;
            inLine = 0;
        }
        line.append(item, size_t(itemLength));
        if (++inLine == bytesPerLine) {
            emit(line);
            line = i + 1 < length ? start : std::string();
            inLine = 0;
        }
    }
    emit(line);
}

}  // namespace

#if DEVLIB_KEYBOARD_FORM
void DumpHex(const void* data, int length, int bytesPerLine, const char* prefix)
{
    dumpLines({prefix, 0, kTraceLineSize - 1, false}, data, length, bytesPerLine);
}

void DumpHexGrouped(const char* prefix, const void* data, int length, int bytesPerLine, int bytesPerGroup)
{
    dumpLines({prefix, bytesPerGroup, kTraceLineSize - 10, true}, data, length, bytesPerLine);
}
#else
void DumpHex(const void* data, int length, int bytesPerLine)
{
    dumpLines({nullptr, 0, kTraceLineSize - 1, false}, data, length, bytesPerLine);
}
#endif
