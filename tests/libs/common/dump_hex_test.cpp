// Dump layouts of either library's copy: the keyboard's prefixed and grouped
// forms, the mouse's plain one. The lines are read from the log file, which,
// unlike the debugger output, takes a line of any length whole.
#include "libs/common/dump_hex.h"
#include "libs/common/trace.h"

#include "library_seams.h"

#include <fstream>
#include <numeric>
#include <sstream>

namespace {

using libtest::LibrarySeams;
using Lines = std::vector<std::string>;

std::vector<uint8_t> counting(size_t length)
{
    std::vector<uint8_t> bytes(length);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    return bytes;
}

// The items of the counting bytes first .. first + count - 1; every byte whose
// position (from 0) + 1 is a multiple of perGroup is followed by two blanks.
std::string items(int first, int count, int perGroup = 0)
{
    std::string text;
    char item[8];
    for (int i = first; i < first + count; ++i) {
        std::snprintf(item, sizeof item, "%02x", unsigned(uint8_t(i)));
        text += item;
        text += perGroup > 0 && (i + 1) % perGroup == 0 ? "  " : " ";
    }
    return text;
}

class DumpHexTest : public testing::Test {
protected:
    void SetUp() override { SetDebug(2); }
    void TearDown() override { SetDebug(0); }

    void clearLog() { std::ofstream(TraceLogPath(), std::ios::trunc); }
    // The lines written since clearLog(), each behind its "\r" and stamp.
    Lines lines() const
    {
        std::ifstream file(TraceLogPath(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const std::string all = text.str();
        const std::string stamp = "\r06:07.089   ";
        Lines result;
        for (size_t at = all.find(stamp); at != std::string::npos;) {
            const size_t next = all.find(stamp, at + stamp.size());
            result.push_back(all.substr(at + stamp.size(), next == std::string::npos ? next : next - at - stamp.size()));
            at = next;
        }
        return result;
    }

    LibrarySeams seams_;
};

#if DEVLIB_KEYBOARD_FORM

TEST_F(DumpHexTest, PrefixedLines)
{
    const struct {
        const char* name;
        size_t length;
        int perLine;
        const char* prefix;
        Lines lines;
    } cases[] = {
        {"32 at 16", 32, 16, nullptr, {items(0, 16), items(16, 16), ""}},
        {"32 at 16, prefixed", 32, 16, "B:", {"B: " + items(0, 16), "B: " + items(16, 16), ""}},
        {"a short last line", 5, 4, "P", {"P " + items(0, 4), "P " + items(4, 1)}},
        {"empty", 0, 8, "Cfg(Load-Global): ", {"Cfg(Load-Global):  "}},
        {"one line wider than the data", 126, 128, "R: ", {"R:  " + items(0, 126)}},
        {"170 bytes a line at most", 171, 200, nullptr, {items(0, 170), items(170, 1)}},
        {"no bytes a line counts as 170", 171, 0, nullptr, {items(0, 170), items(170, 1)}},
        {"negative bytes a line too", 171, -3, nullptr, {items(0, 170), items(170, 1)}},
    };
    for (const auto& c : cases) {
        clearLog();
        const std::vector<uint8_t> data = counting(c.length + 1);  // never a null pointer
        DumpHex(data.data(), int(c.length), c.perLine, c.prefix);
        EXPECT_EQ(lines(), c.lines) << c.name;
    }
}

TEST_F(DumpHexTest, LinesNeverPassTheirBufferWhateverThePrefix)
{
    // A full line of 170 bytes leaves no room for a prefix: the byte that
    // would not fit starts the next line, and none is lost. A prefix is cut
    // to leave room for one byte.
    for (size_t prefixLength : {size_t(1), size_t(100), size_t(506), size_t(2000)}) {
        clearLog();
        const std::string prefix(prefixLength, 'p');
        const std::vector<uint8_t> data = counting(340);
        DumpHex(data.data(), int(data.size()), 170, prefix.c_str());
        const std::string start = (prefix + " ").substr(0, 507);
        std::string all;
        for (const std::string& line : lines()) {
            EXPECT_LE(line.size(), 511u) << "prefix of " << prefixLength;
            if (line.empty())
                continue;
            ASSERT_EQ(line.compare(0, start.size(), start), 0) << "prefix of " << prefixLength;
            all += line.substr(start.size());
        }
        EXPECT_EQ(all, items(0, 340)) << "prefix of " << prefixLength;
    }
}

TEST_F(DumpHexTest, GroupedLines)
{
    const struct {
        const char* name;
        size_t length;
        int perLine;
        int perGroup;
        const char* prefix;
        Lines lines;
    } cases[] = {
        {"empty emits nothing", 0, 24, 4, "Matrix", {}},
        {"groups of 4", 8, 8, 4, nullptr, {items(0, 8, 4), ""}},
        {"groups run on across lines", 6, 4, 3, "T", {"T " + items(0, 4, 3), "T " + items(4, 2, 3)}},
        {"colour triples", 42, 21, 3, "rgbTab(Load): ",
         {"rgbTab(Load):  " + items(0, 21, 3), "rgbTab(Load):  " + items(21, 21, 3), ""}},
        // Groups of one take 4 characters a byte: a line stops at 125 bytes,
        // 10 characters before the end of its 512.
        {"stops short of the buffer's end", 170, 170, 1, nullptr, {items(0, 125, 1), items(125, 45, 1)}},
    };
    for (const auto& c : cases) {
        clearLog();
        const std::vector<uint8_t> data = counting(c.length + 1);  // never a null pointer
        DumpHexGrouped(c.prefix, data.data(), int(c.length), c.perLine, c.perGroup);
        EXPECT_EQ(lines(), c.lines) << c.name;
    }
}

#else

TEST_F(DumpHexTest, PlainLines)
{
    Lines tens;
    for (int i = 0; i < 146; i += 10)
        tens.push_back(items(i, std::min(10, 146 - i)));
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        int perLine;
        Lines lines;
    } cases[] = {
        {"32 at 16", counting(32), 16, {items(0, 16), items(16, 16), ""}},
        {"146 at 10", counting(146), 10, tens},
        {"bytes print unsigned", {0x80, 0xFF, 0x7F}, 32, {"80 ff 7f "}},
        {"170 bytes a line at most", counting(171), 1000, {items(0, 170), items(170, 1)}},
        {"empty", {}, 32, {""}},
    };
    const uint8_t none = 0;
    for (const auto& c : cases) {
        clearLog();
        DumpHex(c.data.empty() ? &none : c.data.data(), int(c.data.size()), c.perLine);
        EXPECT_EQ(lines(), c.lines) << c.name;
    }
}

#endif

TEST_F(DumpHexTest, NothingAtLevelZeroOrForNoData)
{
    const std::vector<uint8_t> data = counting(16);
    clearLog();
#if DEVLIB_KEYBOARD_FORM
    DumpHex(nullptr, 16, 8, "P");
    DumpHexGrouped("P", nullptr, 16, 8, 4);
    SetDebug(0);
    DumpHex(data.data(), 16, 8, "P");
    DumpHexGrouped("P", data.data(), 16, 8, 4);
#else
    DumpHex(nullptr, 16, 8);
    SetDebug(0);
    DumpHex(data.data(), 16, 8);
#endif
    EXPECT_TRUE(lines().empty());
}

}  // namespace
