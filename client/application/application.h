#pragma once
// The program's application object. It keeps one instance per user session
// (SingleInstance), builds the main window in the first instance only, owns
// it, keeps the theme root folder for the local resource server and offers
// the process-wide accessors through which the device engine and the browser
// host reach the window.
#include "application/single_instance.h"

#include <QApplication>
#include <QString>

#include <functional>

class Window;
namespace rvl {
class UdevMonitor;
}

class Application : public QApplication {
    Q_OBJECT
public:
    // argc must outlive the application.
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* current();
    static Window* mainWindow();

    void setThemeRoot(const QString& root) { themeRoot_ = root; }
    QString themeRoot() const { return themeRoot_; }

    // Once, before the event loop: registers this object and starts the
    // hand-shake with a running instance.
    void checkSingleInstance();
    // First instance only: builds, sets up and shows the main window.
    void startApp();
    // Deletes the main window (and with it every view) ahead of the
    // application: the browser profile must outlive no view.
    void destroyMainWindow();
    // USB arrival and removal notices for the main window.
    void registerDeviceNotification();
    // One command received from a later instance: "show" shows the window.
    void runCommand(const QString& name);

    SingleInstance& singleInstance() { return singleInstance_; }
    // Tests: builds the window in place of startApp's own (null: the real one).
    void setWindowFactory(std::function<Window*()> factory) { windowFactory_ = std::move(factory); }

public slots:
    void on_closeApp();

private:
    QString themeRoot_;
    SingleInstance singleInstance_;
    Window* mainWindow_ = nullptr;
    rvl::UdevMonitor* deviceMonitor_ = nullptr;
    std::function<Window*()> windowFactory_;
};

// Set once by quitApplication; no further quit is issued after it.
extern bool quitRequested;
// The one way to end the program: asks the event loop to quit, at most once.
int quitApplication();
Window* appMainWindow();
Application* currentApplication();
