#include "application/application.h"

#include "application/startup_state.h"
#include "common/log_ring.h"
#include "platform/udev_monitor.h"
#include "shell/window.h"

#include <QWindow>

#include <atomic>

bool quitRequested = false;

namespace {
std::atomic<Application*> registered{nullptr};
}

int quitApplication()
{
    if (quitRequested)
        return 0;
    quitRequested = true;
    if (registered.load())
        QCoreApplication::quit();
    return 0;
}

Application* Application::current() { return registered.load(); }

Window* Application::mainWindow()
{
    Application* app = registered.load();
    return app ? app->mainWindow_ : nullptr;
}

Window* appMainWindow() { return Application::mainWindow(); }
Application* currentApplication() { return Application::current(); }

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    connect(&singleInstance_, &SingleInstance::serving, this, &Application::startApp);
    connect(&singleInstance_, &SingleInstance::quitRequested, this, [] { quitApplication(); });
    connect(&singleInstance_, &SingleInstance::commandReceived, this, &Application::runCommand);
}

Application::~Application()
{
    singleInstance_.closeClientSocket();
    destroyMainWindow();
    Application* self = this;
    registered.compare_exchange_strong(self, nullptr);
}

void Application::checkSingleInstance()
{
    appFolderPrefix = QCoreApplication::applicationDirPath() + "/";
    setQuitOnLastWindowClosed(false);
    if (registered.load() && registered.load() != this) {
        logPrintf("Application Error:another Application was creadted,terminating..\n");
        qWarning("Application Error:another Application was creadted,terminating..");
        QCoreApplication::exit(0);
    }
    registered.store(this);
    singleInstance_.start();
}

void Application::startApp()
{
    mainWindow_ = windowFactory_ ? windowFactory_() : new Window();
    if (!mainWindow_)
        return;
    mainWindow_->winId();
    mainWindow_->becomeTargetWindow();
    mainWindow_->setupTheme();
    mainWindow_->createTrayIcon();
    mainWindow_->show();
    registerDeviceNotification();
}

void Application::destroyMainWindow()
{
    delete deviceMonitor_;
    deviceMonitor_ = nullptr;
    Window* window = mainWindow_;
    mainWindow_ = nullptr;
    delete window;
}

void Application::registerDeviceNotification()
{
    if (deviceMonitor_ || !mainWindow_)
        return;
    Window* window = mainWindow_;
    deviceMonitor_ = new rvl::UdevMonitor([window](rvl::DeviceNotice notice) { window->deviceNotice(notice); });
    if (!deviceMonitor_->start())
        qInfo("Application Info: no udev monitor, device arrival and removal go unnoticed");
}

void Application::runCommand(const QString& name)
{
    if (name != "show" || !mainWindow_)
        return;
    mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->activateWindow();
    mainWindow_->show();
}

void Application::on_closeApp()
{
    if (mainWindow_)
        mainWindow_->oncloseApp();
}
