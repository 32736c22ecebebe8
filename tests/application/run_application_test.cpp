// The end of a run: only a first run that no signal ended starts the program
// again, after its pause, under the brand's name.
#include "application/run_application.h"
#include "platform/launcher.h"
#include "platform/sleep.h"

#include <gtest/gtest.h>

namespace {

TEST(RestartAfterFirstRunTest, OnlyAFirstRunNotEndedBySignalStartsAgain)
{
    const struct {
        bool firstRun;
        bool endedBySignal;
        bool restarted;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    appFolderPrefix = "/opt/rvl/";
    for (const auto& c : cases) {
        rvl::RecordingSleeper sleeper;
        rvl::ScopedSleeper scoped(&sleeper);
        rvl::RecordingLauncher launcher;
        firstStartFlag = c.firstRun;
        EXPECT_EQ(restartAfterFirstRun(c.endedBySignal), c.restarted) << c.firstRun << c.endedBySignal;
        EXPECT_EQ(sleeper.pauses(), c.restarted ? std::vector<int>{2000} : std::vector<int>{});
        const QList<rvl::LaunchRecord> restart{{"/opt/rvl/Halvard", {}}};
        EXPECT_EQ(launcher.records(), c.restarted ? restart : QList<rvl::LaunchRecord>());
    }
    firstStartFlag = false;
}

}  // namespace
