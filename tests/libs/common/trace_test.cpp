// The trace level and its two sinks, as either library's copy has them.
#include "libs/common/trace.h"

#include "library_seams.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using libtest::LibrarySeams;

std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class TraceTest : public testing::Test {
protected:
    void TearDown() override { SetDebug(0); }
    std::string logFile() const { return seams_.desktop() + "/QZLog.txt"; }

    LibrarySeams seams_;
};

constexpr const char* kStartLine = "InitDebug  2026-03-04 05:06";
constexpr const char* kStamp = "\r06:07.089   ";

TEST_F(TraceTest, LevelZeroKeepsEverySinkSilent)
{
    Trace("before any level");
    TraceDebugger("debugger %d", 1);
    TraceFile("file %d", 2);
    SetDebug(2);
    SetDebug(0);
    LibrarySeams::clear();
    Trace("after a log level");
    TraceDebugger("debugger");
    TraceFile("file");
    EXPECT_TRUE(LibrarySeams::lines().empty());
    EXPECT_EQ(fileText(logFile()), std::string(kStamp) + kStartLine) << "level 0 reopened or wrote the log";
}

TEST_F(TraceTest, EveryLevelButTwoTracesToTheDebugger)
{
    for (int level : {1, 3, 4, -1, 1000}) {
        LibrarySeams::clear();
        SetDebug(level);
        Trace("line %s %d", "of", level);
        EXPECT_EQ(LibrarySeams::lines(),
                  (std::vector<std::string>{std::string("QZDLL  ") + kStartLine,
                                            "QZDLL  line of " + std::to_string(level)}))
            << "level " << level;
        std::ifstream log(logFile());
        EXPECT_FALSE(log.good()) << "level " << level << " created the log file";
    }
}

TEST_F(TraceTest, LogFileLevelEmptiesTheLogThenAppendsStampedLines)
{
    writeFile(logFile(), "a line of an earlier session\n");
    SetDebug(2);
    Trace("SendCmd err=%d", 1167);
    TraceFile("%s", "two\nlines");
    EXPECT_EQ(fileText(logFile()),
              std::string(kStamp) + kStartLine + kStamp + "SendCmd err=1167" + kStamp + "two\nlines");
    EXPECT_TRUE(LibrarySeams::lines().empty());
    EXPECT_EQ(TraceLogPath(), logFile());
}

TEST_F(TraceTest, LogThatCannotBeCreatedLeavesTheDebugger)
{
    setenv("XDG_DESKTOP_DIR", (seams_.desktop() + "/no such folder").c_str(), 1);
    SetDebug(2);
    Trace("still traced");
    EXPECT_EQ(LibrarySeams::lines(), (std::vector<std::string>{"QZDLL  Open Log failed",
                                                               std::string("QZDLL  ") + kStartLine,
                                                               "QZDLL  still traced"}));
}

TEST_F(TraceTest, LogThatVanishedLosesTheLineAndSaysSo)
{
    SetDebug(2);
    ASSERT_EQ(std::remove(logFile().c_str()), 0);
    ASSERT_EQ(std::remove(seams_.desktop().c_str()), 0);
    Trace("lost");
    EXPECT_EQ(LibrarySeams::lines(), std::vector<std::string>{"Open Log failed"});
}

TEST_F(TraceTest, DebuggerLinesAreCutAt511Characters)
{
    SetDebug(1);
    const std::string e = "\xC3\xA9";  // one character, two bytes
    const struct {
        std::string message;
        std::string line;
    } cases[] = {
        {"", "QZDLL  "},
        {std::string(504, 'a'), "QZDLL  " + std::string(504, 'a')},
        {std::string(505, 'b'), "QZDLL  " + std::string(504, 'b')},
        {std::string(5000, 'c'), "QZDLL  " + std::string(504, 'c')},
        // A character that does not fit whole is left out, not split.
        {std::string(503, 'd') + e, "QZDLL  " + std::string(503, 'd')},
        {std::string(502, 'f') + e + "g", "QZDLL  " + std::string(502, 'f') + e},
    };
    for (const auto& c : cases) {
        LibrarySeams::clear();
        TraceDebugger("%s", c.message.c_str());
        ASSERT_EQ(LibrarySeams::lines().size(), 1u);
        EXPECT_EQ(LibrarySeams::lines()[0], c.line) << c.message.size() << " bytes";
    }
}

}  // namespace
