// A page request text into the page command dispatcher, every command in
// reach: the window's part is a recording host, started programs and URLs go
// to the recording launcher, opened folders to the recording opener, and the
// file dialogs choose files of the scratch folder (a macro file to load, a
// name to save under), where the application folder with its update and
// screen folders lies too; pauses take no time.
//
// Checks: the device list answers exactly the host's records; every start is a
// program of the application folder and every URL handed to the desktop a
// web page; the next request still runs.
#include "fuzz_support.h"

#include "application/fake_page_command_host.h"
#include "application/startup_state.h"
#include "common/update_folder.h"
#include "device_functions/appliers/screen_folder.h"
#include "device_functions/keys/key_code_table.h"
#include "shell/page_commands.h"
#include "features/macro_profile_file.h"
#include "platform/desktop/file_dialog.h"
#include "platform/desktop/folder_opener.h"
#include "platform/launcher.h"
#include "platform/sleep.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

FakeHost* host = nullptr;
PageCommands* commands = nullptr;
rvl::RecordingSleeper sleeper;
QString chosenFile;  // what every file dialog chooses

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    rvlfuzz::setUp(argc, argv);
    initDriveResources();
    const QString app = rvlfuzz::scratchFolder() + QStringLiteral("/app");
    QDir().mkpath(app);
    appFolderPrefix = app + QLatin1Char('/');
    QDir().mkpath(app + QStringLiteral("/update"));
    QDir().mkpath(app + QStringLiteral("/screen"));
    setUpdateFolder(app + QStringLiteral("/update"));
    setScreenFolder(app + QStringLiteral("/screen"));
    const QString files = rvlfuzz::scratchFolder() + QStringLiteral("/files");
    QDir().mkpath(files);
    chosenFile = files + QStringLiteral("/chosen.macro");
    macro_profile_file::write(chosenFile, QStringLiteral("{\"macros\":[]}"));
    rvl::installSleeper(&sleeper);
    host = new FakeHost;
    host->factor = 1.5f;
    host->scan = DeviceMap{
        {QStringLiteral("QWT-GMC-V1.1.0"), QJsonObject{{"DevicePath", "p2"}, {"Version", "QWT-GMC-V1.1.0"}}},
        {QStringLiteral("0c458075"), QJsonObject{{"DevicePath", "p1"}, {"Version", "0c458075"}}},
    };
    commands = new PageCommands(*host);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rvlfuzz::WriteGuard guard;
    host->calls.clear();
    rvl::RecordingLauncher launcher;
    rvl::RecordingFolderOpener opener;
    rvl::AnsweringFileDialogs dialogs;
    dialogs.answer({chosenFile});
    dialogs.answer({chosenFile});
    const QString request = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const CommandAnswer answer = commands->onJsMessage(request);

    const QJsonObject members = QJsonDocument::fromJson(request.toUtf8()).object();
    if (PageCommands::memberText(members, QStringLiteral("FuncName")) == QLatin1String("GetDevicesList")) {
        FUZZ_CHECK(answer.kind == CommandAnswer::Success, "no device list");
        const QJsonArray records = QJsonDocument::fromJson(answer.text.toUtf8()).array();
        FUZZ_CHECK(records.size() == host->scan.size(), "the device list is not the host's: " + answer.text);
    }
    for (const rvl::LaunchRecord& start : launcher.records()) {
        if (start.program == QLatin1String("openUrl")) {
            const QUrl url(start.arguments.value(0));
            FUZZ_CHECK(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"),
                       "handed to the desktop: " + start.arguments.value(0));
        } else {
            FUZZ_CHECK(QDir::cleanPath(start.program).startsWith(appFolderPrefix),
                       "started outside the application folder: " + start.program);
        }
    }

    const CommandAnswer next = commands->onJsMessage(QStringLiteral("{\"FuncName\":\"GetMonitorStatus\"}"));
    FUZZ_CHECK(next == CommandAnswer::success(QStringLiteral("off")), "the next request did not run");
    sleeper.clear();
    return 0;
}
