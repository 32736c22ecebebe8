// The laptop lighting bridge as shipped, over the lighting component's
// stand-in (the same loaded copy the bridge uses).
#include "libs/ledbridge/ombrel.h"
#include "platform/hid/hid_port.h"
#include "platform/tessaly/tessaly.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <climits>
#include <mutex>
#include <string>
#include <vector>

namespace {

using SetLedRgbFn = void (*)(int32_t, int32_t, int32_t, int32_t);

std::mutex linesMutex;
std::vector<std::string> debugLines;

void captureLine(const char* line)
{
    std::lock_guard<std::mutex> lock(linesMutex);
    debugLines.push_back(line);
}

class LedBridgeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ombrel_ = dlopen(RAVELIN_APP_DIR "/libOmbrel.so", RTLD_NOW | RTLD_LOCAL);
        tessaly_ = dlopen(RAVELIN_APP_DIR "/libTessaly.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(ombrel_ && tessaly_) << dlerror();
        setLedRGB_ = reinterpret_cast<SetLedRgbFn>(dlsym(ombrel_, "setLedRGB"));
        logCount_ = reinterpret_cast<tessaly_sim_log_countFn>(dlsym(tessaly_, "tessaly_sim_log_count"));
        logLine_ = reinterpret_cast<tessaly_sim_log_lineFn>(dlsym(tessaly_, "tessaly_sim_log_line"));
        logClear_ = reinterpret_cast<tessaly_sim_log_clearFn>(dlsym(tessaly_, "tessaly_sim_log_clear"));
        throwNext_ = reinterpret_cast<tessaly_sim_throw_nextFn>(dlsym(tessaly_, "tessaly_sim_throw_next"));
        ASSERT_TRUE(setLedRGB_ && logCount_ && logLine_ && logClear_ && throwNext_);
        logClear_();
        debugLines.clear();
        rvl::hid::installDebugOutput(&captureLine);
    }
    void TearDown() override
    {
        rvl::hid::installDebugOutput(nullptr);
        if (ombrel_)
            dlclose(ombrel_);
        if (tessaly_)
            dlclose(tessaly_);
    }

    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        for (int i = 0, n = logCount_(); i < n; ++i) {
            char line[128];
            logLine_(i, line, sizeof line);
            lines.push_back(line);
        }
        return lines;
    }

    void* ombrel_ = nullptr;
    void* tessaly_ = nullptr;
    SetLedRgbFn setLedRGB_ = nullptr;
    tessaly_sim_log_countFn logCount_ = nullptr;
    tessaly_sim_log_lineFn logLine_ = nullptr;
    tessaly_sim_log_clearFn logClear_ = nullptr;
    tessaly_sim_throw_nextFn throwNext_ = nullptr;
};

// The serial number of the object that the call log's line names.
long serialOf(const std::string& line) { return std::stol(line.substr(line.find(' ') + 1)); }

TEST_F(LedBridgeTest, EachCallPassesItsValuesUnchangedToANewObject)
{
    setLedRGB_(1, 2, 3, 4);
    setLedRGB_(-1, INT_MIN, 256, INT_MAX);
    const std::vector<std::string> log = calls();
    ASSERT_EQ(log.size(), 6u);
    const long first = serialOf(log[0]), second = serialOf(log[3]);
    EXPECT_NE(first, second);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "new " + std::to_string(first), "setLed " + std::to_string(first) + " 1 2 3 4",
                       "release " + std::to_string(first), "new " + std::to_string(second),
                       "setLed " + std::to_string(second) + " -1 -2147483648 256 2147483647",
                       "release " + std::to_string(second)}));
    EXPECT_TRUE(debugLines.empty());
}

TEST_F(LedBridgeTest, FailuresOfTheComponentEndAtTheBridgeAndAreTraced)
{
    throwNext_("new", "no lighting on this machine");
    setLedRGB_(1, 2, 3, 4);
    EXPECT_EQ(calls(), std::vector<std::string>{"new threw"});

    logClear_();
    throwNext_("setLed", nullptr);
    setLedRGB_(5, 6, 7, 8);
    const std::vector<std::string> log = calls();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "setLed threw");
    EXPECT_EQ(log[2].rfind("release ", 0), 0u) << "the object outlived its failed call";

    EXPECT_EQ(debugLines, (std::vector<std::string>{"setLedRGB failed: no lighting on this machine",
                                                    "setLedRGB failed: the lighting component failed"}));
}

TEST_F(LedBridgeTest, MissingComponentIsTracedAndLookedForAgainNextTime)
{
    // A copy of the bridge in a folder without the component.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("libOmbrel.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RAVELIN_APP_DIR "/libOmbrel.so"), copy));
    void* alone = dlopen(copy.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(alone) << dlerror();
    auto setLed = reinterpret_cast<SetLedRgbFn>(dlsym(alone, "setLedRGB"));
    ASSERT_TRUE(setLed);
    setLed(1, 2, 3, 4);
    ASSERT_EQ(debugLines.size(), 1u);
    EXPECT_EQ(debugLines[0].rfind("setLedRGB failed: cannot load " + folder.path().toStdString() + "/libTessaly.so", 0),
              0u)
        << debugLines[0];

    ASSERT_TRUE(QFile::copy(QStringLiteral(RAVELIN_APP_DIR "/libTessaly.so"),
                            folder.filePath(QStringLiteral("libTessaly.so"))));
    debugLines.clear();
    setLed(1, 2, 3, 4);
    EXPECT_TRUE(debugLines.empty()) << debugLines[0];
    dlclose(alone);
}

}  // namespace
