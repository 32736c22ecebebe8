#include "application/startup_state.h"
#include "features/audio_data.h"
#include "common/update_folder.h"
#include "features/device_filter.h"
#include "application/fake_audio_player.h"
#include "application/fake_page_command_host.h"
#include "shell/page_commands.h"
#include "platform/input_filter/simulated_stroke_source.h"
#include "platform/autostart.h"
#include "platform/desktop/file_dialog.h"
#include "platform/launcher.h"
#include "platform/sleep.h"
#include "application/qt_print.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

namespace {

const DeviceMap kTwoDevices{
    {"QWT-GMC-V1.1.0", QJsonObject{{"Version", "QWT-GMC-V1.1.0"}, {"DevicePath", "p2"}, {"Sn", "7"}}},
    {"0c458075", QJsonObject{{"Version", "0c458075"}, {"DevicePath", "p1"}}},
};

struct CommandCase {
    const char* request;
    bool firstStart;
    CommandAnswer answer;
    QStringList calls;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.request; }

const CommandAnswer kNone = CommandAnswer::none();

class PageCommandsTest : public ::testing::TestWithParam<CommandCase> {
protected:
    void TearDown() override { firstStartFlag = false; }
};

TEST_P(PageCommandsTest, RequestGivesItsAnswerAndEffect)
{
    const CommandCase& c = GetParam();
    FakeHost host;
    host.scan = kTwoDevices;
    firstStartFlag = c.firstStart;
    rvl::RecordingLauncher launcher;
    PageCommands commands(host);
    const CommandAnswer answer = commands.onJsMessage(QString::fromUtf8(c.request));
    EXPECT_EQ(answer.kind, c.answer.kind) << c.request;
    EXPECT_EQ(answer.text, c.answer.text) << c.request;
    EXPECT_EQ(host.calls, c.calls) << c.request;
}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, PageCommandsTest,
    ::testing::Values(
        // Bad requests: no answer, no effect.
        CommandCase{"", false, kNone, {}},
        CommandCase{"not json", false, kNone, {}},
        CommandCase{R"(["GetDevicesList"])", false, kNone, {}},
        CommandCase{R"("GetDevicesList")", false, kNone, {}},
        CommandCase{R"({"Name":"x"})", false, kNone, {}},
        CommandCase{R"({"FuncName":7})", false, kNone, {}},
        CommandCase{R"({"FuncName":["IsFirstStart"]})", false, kNone, {}},
        CommandCase{R"({"FuncName":"getdeviceslist"})", false, kNone, {}},
        CommandCase{R"({"FuncName":"NoSuchCommand"})", false, kNone, {}},
        // A package that is not there: nothing starts, the program stays.
        CommandCase{R"({"FuncName":"ExecuteUpdateClient","FilePath":"no-such.pkg"})", false, kNone, {}},
        CommandCase{R"({"FuncName":"ExecuteUpdateFirmware","Version":"QWT-GMC-V1.1.0","FilePath":"fw.bin"})", false,
                    kNone, {"updateFirmware QWT-GMC-V1.1.0 fw.bin"}},
        // No music player: the music commands do nothing.
        CommandCase{R"({"FuncName":"PlayAudio","Event":"PauseMusic"})", false, kNone, {}},
        CommandCase{R"({"FuncName":"GetMusicInfo"})", false, kNone, {}},
        // Device list: keys in ascending order, members sorted, compact.
        CommandCase{R"({"FuncName":"GetDevicesList"})", false,
                    CommandAnswer::success(R"([{"DevicePath":"p1","Version":"0c458075"},)"
                                           R"({"DevicePath":"p2","Sn":"7","Version":"QWT-GMC-V1.1.0"}])"),
                    {"refreshDevices"}},
        CommandCase{R"({"FuncName":"IsFirstStart"})", false, CommandAnswer::success("0"), {}},
        CommandCase{R"({"FuncName":"IsFirstStart"})", true, CommandAnswer::success("1"), {}},
        CommandCase{R"({"FuncName":"FirstStart"})", false, CommandAnswer::success(""), {}},
        CommandCase{R"({"FuncName":"FirstStart"})", true, kNone, {"quit"}},
        CommandCase{R"({"FuncName":"GetMonitorStatus"})", false, CommandAnswer::success("off"), {}},
        CommandCase{R"({"FuncName":"SwitchMonitor"})", false, CommandAnswer::failure("failed"),
                    {QString::fromUtf8("showTip 精灵模式打开失败!")}},
        CommandCase{R"({"FuncName":"ShowClient"})", false, kNone, {"showClient"}},
        CommandCase{R"({"FuncName":"CloseX"})", false, kNone, {"closeMainWindow"}},
        CommandCase{R"({"FuncName":"CloseView"})", false, kNone, {"closeView"}},
        CommandCase{R"({"FuncName":"OpenView","Url":"rvl://portal/p.html","Width":400,"Height":"300"})", false,
                    kNone, {"openView rvl://portal/p.html 450x300"}},
        CommandCase{R"({"FuncName":"OpenView","Url":"rvl://portal/p.html","Width":400})", false, kNone, {}},
        // The screen's room bounds the pop-up.
        CommandCase{R"({"FuncName":"OpenView","Url":"rvl://portal/p.html","Width":1e9,"Height":1e9})", false,
                    kNone, {"openView rvl://portal/p.html 1920x1040"}},
        CommandCase{R"({"FuncName":"NoticeModify","XmlConfigStr":"<configuration/>"})", false, kNone,
                    {"writeDevice <configuration/>"}},
        CommandCase{R"({"FuncName":"NoticeModify"})", false, kNone, {"writeDevice "}},
        // The macro list travels as text; a list sent as an array reads as empty.
        CommandCase{R"({"FuncName":"NoticeMacoModify","Ver":"0C458075","MacroArr":"[]"})", false, kNone,
                    {"downloadMacros 0C458075 []"}},
        CommandCase{R"({"FuncName":"NoticeMacoModify","Ver":"0C458075","MacroArr":[]})", false, kNone,
                    {"downloadMacros 0C458075 "}},
        // Compiled-in files by plain name only.
        CommandCase{R"({"FuncName":"GetLocalConf","Name":"TESTDEV"})", false,
                    CommandAnswer::success("<?xml version=\"1.0\"?>\n<configuration Ver=\"M1.0\" name=\"Test\" "
                                           "action=\"get\"><key name=\"UsbId\" value=\"TESTDEV\"/></configuration>\n"),
                    {}},
        CommandCase{R"({"FuncName":"GetLocalConf","Name":"NOSUCH"})", false, CommandAnswer::success(""), {}},
        CommandCase{R"({"FuncName":"GetLocalConf","Name":"../drive/TESTDEV"})", false, CommandAnswer::success(""),
                    {}},
        CommandCase{R"({"FuncName":"GetLocalConf"})", false, CommandAnswer::success(""), {}}));

// Members read as text: the rule the commands see their members through.
TEST(PageCommandMembersTest, MembersReadAsText)
{
    const QJsonObject members = QJsonDocument::fromJson(
        R"({"s":"x y","n":600,"h":0.5,"neg":-3,"big":1e21,"t":true,"f":false,"z":null,"a":[1],"o":{}})").object();
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"s", "x y"}, {"n", "600"}, {"h", "0.5"}, {"neg", "-3"}, {"big", "1e+21"}, {"t", "true"},
        {"f", "false"}, {"z", ""}, {"a", ""}, {"o", ""}, {"missing", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCommands::memberText(members, c.name), QString(c.text)) << c.name;
}

// The page's size texts may be any number: the pop-up stays on the screen
// and is never empty.
TEST(PageCommandPopupTest, SizesStayWithinTheScreen)
{
    const QSize screen(1920, 1040);
    struct Case {
        const char* width;
        const char* height;
        float factor;
        QSize size;
    } cases[] = {
        {"400", "300", 1.0f, {450, 300}},
        {"1870", "1040", 1.0f, {1920, 1040}},
        {"1871", "1041", 1.0f, {1920, 1040}},
        {"1e9", "1e9", 1.0f, screen},
        {"1e30820", "300", 1.0f, {1920, 300}},
        {"3e38", "-3e38", 2.0f, {1920, 1}},
        {"-400", "-1", 0.5f, {1, 1}},
        {"0", "0", 0.5f, {1, 1}},
        {"0", "0", 1.0f, {50, 1}},
        {"0.9", "1.9", 0.5f, {1, 1}},
        {"nan", "x", 1.0f, {1, 1}},
        {"abc", "", 0.5f, {1, 1}},
        {"inf", "-inf", 1.0f, {1920, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageCommands::popupSize(c.width, c.height, c.factor, screen), c.size) << c.width << " x " << c.height;
    EXPECT_EQ(PageCommands::popupSize("400", "300", 1.0f, QSize()), QSize(1, 1)) << "a screen without room";
}

TEST(PageCommandTableTest, ThirtyOneNamesInTableOrder)
{
    QStringList names = PageCommands::commandNames();
    ASSERT_EQ(names.size(), 31);
    EXPECT_EQ(names.first(), "OpenUpdateExe");
    EXPECT_EQ(names.indexOf("NoticeModify"), 23);
    EXPECT_EQ(names.indexOf("GetDevicesList"), 24);
    EXPECT_EQ(names.last(), "ExecuteUpdateClient");
    EXPECT_EQ(names.removeDuplicates(), 0);
}

// The program's own commands tell the page what it cannot see: whether hot
// keys, the tray and minimising work, and which firmware images the update
// folder holds.
TEST(PageCommandOwnTest, ProgramInfoAndFirmwareImages)
{
    FakeHost host;
    PageCommands commands(host);
    QThread thread;
    DEVICE_FILTER filter(&thread, std::make_unique<rvl::SimulatedStrokeSource>(), nullptr);
    const struct {
        bool filter;
        bool tray;
        bool minimise;
        const char* answer;
    } cases[] = {
        {false, false, true, R"({"hotKeys":false,"minimise":true,"tray":false})"},
        {true, true, true, R"({"hotKeys":true,"minimise":true,"tray":true})"},
        // an X display without a window manager
        {false, false, false, R"({"hotKeys":false,"minimise":false,"tray":false})"},
    };
    for (const auto& c : cases) {
        host.filter = c.filter ? &filter : nullptr;
        host.tray = c.tray;
        host.minimise = c.minimise;
        EXPECT_EQ(commands.onJsMessage(R"({"FuncName":"GetProgramInfo"})"), CommandAnswer::success(c.answer));
    }
    EXPECT_EQ(commands.onJsMessage(R"({"FuncName":"getprograminfo"})"), CommandAnswer::none());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    setUpdateFolder(dir.path());
    const CommandAnswer empty = commands.onJsMessage(R"({"FuncName":"GetFirmwareImages"})");
    setUpdateFolder(QString());
    EXPECT_EQ(empty, CommandAnswer::success(QString::fromUtf8(
                         QJsonDocument(QJsonObject{{"folder", dir.path()}, {"images", QJsonArray()}, {"writable", true}})
                             .toJson(QJsonDocument::Compact))));
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join("; ").toStdString();

    // Whether the user can put an image into the update folder.
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    const struct {
        QString folder;
        bool writable;
    } folders[] = {
        {dir.path(), true},
        {dir.filePath("missing/update"), true},  // made when a download needs it
        {dir.filePath("file"), false},
        {dir.filePath("file/update"), false},
        // as the application folder of an install for everyone; the root user
        // may write anywhere
        {dir.filePath("locked/update"), ::geteuid() == 0},
    };
    for (const auto& f : folders) {
        setUpdateFolder(f.folder);
        const QJsonObject answer =
            QJsonDocument::fromJson(commands.onJsMessage(R"({"FuncName":"GetFirmwareImages"})").text.toUtf8()).object();
        setUpdateFolder(QString());
        EXPECT_EQ(answer.value("writable"), QJsonValue(f.writable)) << f.folder.toStdString();
    }
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A request past the size limit is dropped before it is parsed.
TEST(PageCommandIntakeTest, AnOversizedRequestGetsNoAnswer)
{
    FakeHost host;
    PageCommands commands(host);
    const QString huge = R"({"FuncName":"IsFirstStart","x":")" + QString(PageCommands::kMaxRequestBytes, 'a') + "\"}";
    EXPECT_EQ(commands.onJsMessage(huge), CommandAnswer::none());
    EXPECT_EQ(commands.onJsMessage(R"({"FuncName":"IsFirstStart"})"), CommandAnswer::success("0"));
}

// The monitor-capable device is noted from the last list only.
TEST(PageCommandDevicesTest, SpecialDeviceFlagFollowsTheLastList)
{
    FakeHost host;
    PageCommands commands(host);
    host.scan = {{"PZO-ZEC-V1.5.0", QJsonObject{{"Version", "PZO-ZEC-V1.5.0"}}}};
    commands.dofunc("GetDevicesList", {});
    EXPECT_TRUE(commands.specialDeviceFlag());
    host.scan.clear();
    EXPECT_EQ(commands.dofunc("GetDevicesList", {}), CommandAnswer::success("[]"));
    EXPECT_FALSE(commands.specialDeviceFlag());
}

// Only web pages are opened; the answer follows the hand-over to the desktop.
TEST(PageCommandLaunchTest, OpenUrlAndUpdateProgram)
{
    FakeHost host;
    PageCommands commands(host);
    struct Case {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://portal.example/a?b=1", true}, {"http://portal.example", true},  {"HTTPS://portal.example", true},
        {"file:///etc/passwd", false},          {"/usr/bin/xterm", false},        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},                {"http:///nohost", false},         {"", false},
    };
    for (const Case& c : cases) {
        rvl::RecordingLauncher launcher;
        const CommandAnswer answer = commands.dofunc("OpenUrl", QJsonObject{{"Url", c.url}});
        EXPECT_EQ(answer, c.opened ? CommandAnswer::success("open successed") : CommandAnswer::none()) << c.url;
        EXPECT_EQ(launcher.records().size(), c.opened ? 1 : 0) << c.url;
    }
    rvl::RecordingLauncher launcher;
    EXPECT_EQ(commands.dofunc("OpenUrl", {}), CommandAnswer::none());
    appFolderPrefix = "/opt/rvl/";
    EXPECT_EQ(commands.dofunc("OpenUpdateExe", {}), CommandAnswer::none());
    ASSERT_EQ(launcher.records().size(), 1);
    EXPECT_EQ(launcher.records().first(), (rvl::LaunchRecord{"/opt/rvl/iap", {}}));
}

// "boolAutonRun": a decimal integer other than 0 turns it on; anything else off.
TEST(PageCommandAutoRunTest, SetAutoRunUnderATemporaryConfigFolder)
{
    QTemporaryDir config;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    FakeHost host;
    PageCommands commands(host);
    const QString programExec = rvl::desktopExecValue(QCoreApplication::applicationFilePath());
    auto exec = [] {
        QFile file(rvl::autostartEntryPath());
        file.open(QIODevice::ReadOnly);
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("Exec="))
                return QString::fromUtf8(line.mid(5));
        return QString("<none>");
    };
    struct Case {
        QJsonValue value;
        bool on;
    } cases[] = {
        {"1", true}, {"0", false}, {1, true}, {"", false}, {true, false}, {"12", true}, {"x", false}, {"-1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commands.dofunc("SetAutoRun", QJsonObject{{"boolAutonRun", c.value}}), CommandAnswer::none());
        EXPECT_EQ(exec(), c.on ? programExec : QString()) << PageCommands::memberText({{"v", c.value}}, "v").toStdString();
    }
    commands.dofunc("SetAutoRun", {});
    EXPECT_EQ(exec(), QString());
    qputenv("XDG_CONFIG_HOME", previous);
}

// With a player the music commands act on it and answer; sub-events are
// compared exactly.
TEST(PageCommandMusicTest, MusicCommandsDriveThePlayer)
{
    FakeHost host;
    FakeAudioPlayer* player = new FakeAudioPlayer;
    AudioData music(std::unique_ptr<rvl::AudioPlayer>(player), nullptr, 50);
    host.player = &music;
    PageCommands commands(host);
    const CommandAnswer rgb = CommandAnswer::success("RGBMusicPlay success");
    const CommandAnswer play = CommandAnswer::success("Play success");
    struct Case {
        const char* request;
        CommandAnswer answer;
        QStringList calls;
    } cases[] = {
        {R"({"FuncName":"PlayAudio","Event":"PlayMusic"})", play, {"open  1000", "play"}},
        {R"({"FuncName":"RGBMusicPlay","Event":"PlayMusic","Url":"/m/a.mp3","Ver":"VDR-ZKC-V1.1.0"})", rgb,
         {"open /m/a.mp3 1000", "play"}},
        {R"({"FuncName":"RGBMusicPlay","Event":"PlayMusic","Url":""})", kNone, {}},
        {R"({"FuncName":"PlayAudio","Event":"PauseMusic"})", play, {"pause"}},
        {R"({"FuncName":"RGBMusicPlay","Event":"ResumeMusic"})", rgb, {"resume"}},
        {R"({"FuncName":"PlayAudio","Event":"PlayLoopMusic"})", play, {"playLoop 1 0 1 5000 100 1"}},
        {R"({"FuncName":"PlayAudio","Event":"SeekPosition","RefreshPosition":"90500"})", play, {"seek 1 90500 1"}},
        {R"({"FuncName":"PlayAudio","Event":"SeekPosition","RefreshPosition":"later"})", play, {"seek 1 0 1"}},
        {R"({"FuncName":"RGBMusicPlay","Event":"SetMute","L":"0","R":"0"})", rgb, {"setVolume 0 0"}},
        {R"({"FuncName":"PlayAudio","Event":"SetPlayerVolume","L":"80","R":70})", play, {"setVolume 80 70"}},
        {R"({"FuncName":"PlayAudio","Event":"pausemusic"})", play, {}},
        {R"({"FuncName":"PlayAudio"})", play, {}},
    };
    for (const Case& c : cases) {
        player->calls.clear();
        EXPECT_EQ(commands.onJsMessage(QString::fromUtf8(c.request)), c.answer) << c.request;
        EXPECT_EQ(player->calls, c.calls) << c.request;
    }
    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper scoped(&sleeper);
    const CommandAnswer info = commands.dofunc("GetMusicInfo", {});
    EXPECT_EQ(info.kind, CommandAnswer::Success);
    EXPECT_EQ(QJsonDocument::fromJson(info.text.toUtf8()).object().value("Title").toString(), "a.mp3");
}

// The monitor mode needs the special device in the last list and a filter;
// the filter's mapping is what "GetMonitorStatus" reports.
TEST(PageCommandMonitorTest, SwitchMonitorWithAFilter)
{
    FakeHost host;
    QThread thread;
    auto* source = new rvl::SimulatedStrokeSource;
    DEVICE_FILTER filter(&thread, std::unique_ptr<rvl::StrokeSource>(source), nullptr);
    PageCommands commands(host);
    const QString opened = QString::fromUtf8("showTip 精灵模式已打开!");
    const QString closed = QString::fromUtf8("showTip 精灵模式已关闭!");
    const QString refused = QString::fromUtf8("showTip 精灵模式打开失败!");
    const DeviceMap special{{"PZO-ZEC-V1.5.0", QJsonObject{{"Version", "PZO-ZEC-V1.5.0"}}}};
    struct Step {
        const char* command;
        bool filterPresent;
        DeviceMap scan;  // for "GetDevicesList"
        CommandAnswer answer;
        QStringList calls;
        bool mappingAfter;
    } steps[] = {
        {"SwitchMonitor", true, {}, CommandAnswer::failure("failed"), {refused}, false},
        {"GetDevicesList", true, special, CommandAnswer::success(R"([{"Version":"PZO-ZEC-V1.5.0"}])"),
         {"refreshDevices"}, false},
        {"SwitchMonitor", false, {}, CommandAnswer::failure("failed"), {refused}, false},
        {"SwitchMonitor", true, {}, CommandAnswer::success("success"), {opened}, true},
        {"GetMonitorStatus", true, {}, CommandAnswer::success("on"), {}, true},
        {"GetMonitorStatus", false, {}, CommandAnswer::success("off"), {}, true},
        {"SwitchMonitor", true, {}, CommandAnswer::failure("failed"), {closed}, false},
        {"SwitchMonitor", true, {}, CommandAnswer::success("success"), {opened}, true},
        {"GetDevicesList", true, special, CommandAnswer::success(R"([{"Version":"PZO-ZEC-V1.5.0"}])"),
         {"refreshDevices"}, true},
        {"GetDevicesList", true, {}, CommandAnswer::success("[]"), {"refreshDevices"}, false},
        {"GetMonitorStatus", true, {}, CommandAnswer::success("off"), {}, false},
    };
    int n = 0;
    for (const Step& step : steps) {
        host.calls.clear();
        host.scan = step.scan;
        host.filter = step.filterPresent ? &filter : nullptr;
        EXPECT_EQ(commands.dofunc(step.command, {}), step.answer) << "step " << n;
        EXPECT_EQ(host.calls, step.calls) << "step " << n;
        EXPECT_EQ(filter.mappingOn(), step.mappingAfter) << "step " << n;
        EXPECT_EQ(source->mouseGrabbed(), step.mappingAfter) << "step " << n;
        ++n;
    }
}

// Music files: a many-file dialog of the folder rule; the answer lists each
// chosen file by name and path, and a cancelled dialog lists none.
TEST(PageCommandMusicTest, OpenMP3ExListsTheChosenFiles)
{
    FakeHost host;
    PageCommands commands(host);
    rvl::AnsweringFileDialogs dialogs;
    dialogs.answer({"/home/u/Music/b side.mp3", "/home/u/Music/a.flac"});
    dialogs.answer({}, "/home/u/Videos");  // cancelled after the user went elsewhere in it
    dialogs.answer({});
    EXPECT_EQ(commands.dofunc("OpenMP3Ex", {}),
              CommandAnswer::success(R"([{"name":"b side.mp3","path":"/home/u/Music/b side.mp3"},)"
                                     R"({"name":"a.flac","path":"/home/u/Music/a.flac"}])"));
    EXPECT_EQ(commands.dofunc("OpenMP3Ex", {}), CommandAnswer::success("[]"));
    EXPECT_EQ(commands.dofunc("OpenMP3Ex", {}), CommandAnswer::success("[]"));
    const QList<rvl::FileDialogRequest> asked = dialogs.requests();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].kind, rvl::FileDialogRequest::OpenMany);
    EXPECT_EQ(asked[0].title, QString::fromUtf8("选择MP3音乐"));
    EXPECT_EQ(asked[0].filter, "music(*.mp3 *.wav *.ogg *.flac *.flacogg *.ac3 *.aac *.wavein)");
    EXPECT_EQ(asked[0].start, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    EXPECT_EQ(asked[1].start, "/home/u/Music");
    EXPECT_EQ(asked[2].start, "/home/u/Music") << "a cancelled dialog leaves the folder it opened in";
    EXPECT_EQ(commands.lastFolder(), "/home/u/Music");
}

}  // namespace
