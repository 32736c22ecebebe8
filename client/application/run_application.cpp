#include "application/run_application.h"

#include "application/application.h"
#include "application/exit_signals.h"
#include "application/shell_log.h"
#include "cefclient/client_app.h"
#include "cefclient/client_handler.h"
#include "platform/desktop/file_dialog.h"
#include "platform/launcher.h"
#include "platform/sleep.h"
#include "shell/window.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineProfile>

#include <memory>

namespace {

void configureProfile(QWebEngineProfile* profile, const QString& cachePath, const QString& storagePath)
{
    profile->setHttpUserAgent(brandName);
    profile->setCachePath(QDir::toNativeSeparators(cachePath));
    profile->setPersistentStoragePath(QDir::toNativeSeparators(storagePath));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    profile->setHttpAcceptLanguage("zh");
}

}  // namespace

void relaunchProgram() { rvl::startDetached(appFolderPrefix + brandName); }

int runApplication(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt WebEngine runs its own helper processes: this process is always the
    // browser process. Its switches must be in place before the application.
    ClientApp clientApp;
    clientApp.prepareProcess();

    QCoreApplication::setOrganizationName("Ravelin");
    QCoreApplication::setApplicationName("Ravelin");
    // Off unless a test of the running program asks for it.
    rvl::installFileDialogsFromEnvironment();
    const QString cachePath = browserCachePath();
    if (!QFileInfo::exists(cachePath))
        firstStartFlag = true;
    // The browser makes the folder only once it caches something, and the
    // next start must find it to know the program ran before.
    QDir().mkpath(cachePath);

    int exitCode = 0;
    bool endedBySignal = false;
    {
        std::unique_ptr<ExitSignals> exitSignals;
        auto app = std::make_unique<Application>(argc, argv);
        // Caught from the first moment the event loop can read them until the
        // shut-down below is done, so a second signal cannot cut it short.
        exitSignals = std::make_unique<ExitSignals>();
        QObject::connect(exitSignals.get(), &ExitSignals::exitRequested, [](int signal) {
            logLine(QString("Application Info: signal %1 received, quiting..").arg(signal));
            quitApplication();
        });
        configureProfile(QWebEngineProfile::defaultProfile(), cachePath, browserStoragePath());
        auto client = std::make_unique<ClientHandler>(true);
        if (!quitRequested) {
            app->checkSingleInstance();
            exitCode = app->exec();
        }
        // Views first, then the client with its profile hooks, then the
        // application; an instance that built no window has no views to close.
        app->destroyMainWindow();
        client.reset();
        app.reset();
        endedBySignal = exitSignals->received() != 0;
    }
    restartAfterFirstRun(endedBySignal);
    return exitCode;
}

bool restartAfterFirstRun(bool endedBySignal)
{
    // Only the page's own end of a first run asks for the new start. The user
    // who picks "Exit", an update that hands over to the updater and a signal
    // (as at log-out) all want the program gone: starting it again would undo
    // that.
    if (!firstStartFlag || !firstRunEndedByPage || endedBySignal)
        return false;
    logLine("Application Info: first run ended, starting it again..");
    rvl::sleepMs(2000);
    relaunchProgram();
    return true;
}
