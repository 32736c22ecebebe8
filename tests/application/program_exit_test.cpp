// The real program, its start page up, ended by the signals that a desktop
// session and a terminal send: each runs the orderly shut-down, so the
// single-instance socket goes with the program, the exit code is 0 and a
// first run is not started again.
#include "program_fixture.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <sys/types.h>

namespace {

class ProgramExitTest : public ProgramTest {
protected:
    ProgramExitTest() : ProgramTest(R"({"devices":[]})") {}
};

TEST_F(ProgramExitTest, SignalsEndTheProgramInOrder)
{
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    const QString socket = dir_.filePath("run/{5a283c02-b5de-44b3-977a-7043851a99b8}");
    for (const auto& c : cases) {
        // Every case a first run, which the program would otherwise follow
        // with a start of its own.
        QDir(dir_.filePath("cache/rvl")).removeRecursively();
        QFile::remove(socket);  // what a failed case left
        DevToolsClient page;
        ASSERT_TRUE(startAndConnect(page)) << c.name;
        ASSERT_TRUE(QFile::exists(socket)) << c.name << ": the program does not serve";

        ASSERT_EQ(::kill(pid_t(first_.processId()), c.signal), 0);
        ASSERT_TRUE(first_.waitForFinished(30000)) << c.name << ": the program did not end";
        const std::string output = first_.readAll().toStdString();
        EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit) << c.name << "\n" << output;
        EXPECT_EQ(first_.exitCode(), 0) << c.name << "\n" << output;
        EXPECT_FALSE(QFile::exists(socket)) << c.name << ": the socket file was left behind";
        EXPECT_EQ(output.find("starting it again"), std::string::npos) << c.name << "\n" << output;
    }
}

}  // namespace
