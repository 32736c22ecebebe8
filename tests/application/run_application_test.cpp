// The end of a run: only a first run that the page ended with "FirstStart"
// starts the program again, after its pause, under the brand's name; the
// tray's "Exit", the update commands and a signal leave it ended.
#include "application/application.h"
#include "application/run_application.h"
#include "common/update_folder.h"
#include "fake_page_command_host.h"
#include "shell/page_commands.h"
#include "platform/desktop/folder_opener.h"
#include "platform/launcher.h"
#include "platform/sleep.h"
#include "update_package_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

namespace {

TEST(RestartAfterFirstRunTest, OnlyThePagesEndOfAFirstRunStartsAgain)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    setUpdateFolder(tmp.path());
    const QString savedPrefix = appFolderPrefix;
    appFolderPrefix = "/opt/rvl/";
    namespace w = update_package_writer;
    const QByteArray package = w::package(w::payload({w::record("new", "n")}));

    // Each ending runs as the program runs it; a page command's host records
    // whether the command ended the run.
    using Ending = std::function<void(PageCommands&)>;
    const Ending nothing = [](PageCommands&) {};
    const Ending firstStart = [](PageCommands& c) { c.dofunc("FirstStart", {}); };
    const Ending trayExit = [](PageCommands&) { quitApplication(); };
    const Ending update = [&](PageCommands& c) {
        QFile file(tmp.filePath("Setup.pkg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(package) == package.size());
        file.close();
        c.dofunc("ExecuteUpdateClient", QJsonObject{{"FilePath", "Setup.pkg"}});
    };
    const Ending updateFolder = [](PageCommands& c) {
        c.dofunc("OpenUpdateDirectory", QJsonObject{{"FilePath", "none.pkg"}});
    };
    const struct {
        const char* name;
        bool firstRun;
        Ending ending;
        bool pageQuits;
        bool endedBySignal;
        bool restarted;
    } cases[] = {
        {"\"FirstStart\" ends a first run", true, firstStart, true, false, true},
        {"\"FirstStart\" in a later run answers and ends nothing", false, firstStart, false, false, false},
        {"the tray's \"Exit\"", true, trayExit, false, false, false},
        {"\"ExecuteUpdateClient\"", true, update, true, false, false},
        {"\"OpenUpdateDirectory\"", true, updateFolder, true, false, false},
        {"a signal", true, nothing, false, true, false},
        {"a signal after \"FirstStart\"", true, firstStart, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        firstStartFlag = c.firstRun;
        firstRunEndedByPage = false;
        quitRequested = false;
        rvl::RecordingSleeper sleeper;
        rvl::ScopedSleeper scoped(&sleeper);
        rvl::RecordingLauncher launcher;
        rvl::RecordingFolderOpener opener;
        FakeHost host;
        PageCommands commands(host);
        c.ending(commands);
        EXPECT_EQ(host.calls.contains("quit"), c.pageQuits);
        const int startsBefore = launcher.records().size();

        EXPECT_EQ(restartAfterFirstRun(c.endedBySignal), c.restarted);
        EXPECT_EQ(sleeper.pauses(), c.restarted ? std::vector<int>{2000} : std::vector<int>{});
        const QList<rvl::LaunchRecord> restart{{"/opt/rvl/Halvard", {}}};
        EXPECT_EQ(launcher.records().mid(startsBefore), c.restarted ? restart : QList<rvl::LaunchRecord>());
    }
    firstStartFlag = false;
    firstRunEndedByPage = false;
    quitRequested = false;
    appFolderPrefix = savedPrefix;
    setUpdateFolder(QString());
}

}  // namespace
