#include "shell/window.h"

#include "application/application.h"
#include "application/shell_log.h"
#include "cefclient/client_handler.h"
#include "cefclient/local_resource_server.h"
#include "cefclient/qcef_web_view.h"
#include "common/log_ring.h"
#include "common/page_events.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "features/device_filter.h"
#include "platform/desktop/window_manager.h"
#include "platform/input_filter/evdev_stroke_source.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/firmware/update_firmware.h"
#include "shell/pop_widget.h"
#include "shell/screen_scale.h"
#include "shell/system_tray.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

namespace {

QScreen* primaryScreen() { return QGuiApplication::primaryScreen(); }

}  // namespace

QString Window::startUrl(const QString& portalRootUrl, const QString& brand)
{
    return LocalResourceServer::portalBaseUrl(portalRootUrl) + brand + "/client.html";
}

Window::Window(QWidget* parent) : QWidget(parent), commands_(*this)
{
    brand_ = "Velmora";
    if (objectName().isEmpty())
        setObjectName("MainWindow");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    brand_ = "Halvard";

    screenFactor();
    resize(mainWindowSizeFor(dpiStep(), availableScreenSize()));
    setWindowOpacity(1.0);
    setMouseTracking(true);
    // The browser's background colour shows until the page paints.
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0x22, 0x25, 0x29));
    setPalette(background);
    setAutoFillBackground(true);

    setActiveDeviceMap(&deviceMap_);
    // The client read the settings when it was made; without one (never in
    // the program) the window reads them itself.
    ClientHandler* client = ClientHandler::current();
    const QString portalRoot =
        client ? client->settings().portalRootUrl : LocalResourceServer::loadSettings().portalRootUrl;
    if (client) {
        client->setDispatcher(this);
        client->setHostWindow(this);
    }

    mainView_ = new QCefWebView(this);
    mainView_->resize(size());
    mainView_->loadUrl(QUrl(startUrl(portalRoot, brand_)));

    createDeviceHandler();
    deviceFunctions_ = new DeviceFunctions();
    // The keyboard and mouse libraries get this window's handle when the scan
    // opens them, and the appliers call them through the scan's bindings. The
    // window does not act on the libraries' notices (the mouse's 0x7EB): the
    // page learns of devices through the device list.
    setMainWindowHandle(noticeReceiver_.handle());
    setMainDeviceFunctions(deviceFunctions_);
    installEventFilter(this);
    // Never true here: the brand was set to "Halvard" above.
    if (brand_ == "Velmora")
        startHotKeyFilter();

    if (QScreen* screen = primaryScreen()) {
        connect(screen, &QScreen::geometryChanged, this, &Window::onSettingChange);
        connect(screen, &QScreen::availableGeometryChanged, this, &Window::onSettingChange);
    }
}

Window::~Window()
{
    // No click on the icon reaches a window that is going.
    delete trayIcon_;
    trayIcon_ = nullptr;
    stopMusicCapture();
    stopHotKeyFilter();
    if (ClientHandler* client = ClientHandler::current()) {
        if (client->dispatcher() == this)
            client->setDispatcher(nullptr);
        if (client->hostWindow() == this)
            client->setHostWindow(nullptr);
        client->setListener(nullptr);
    }
    // Every view goes before the browser profile and the client do.
    for (const QPointer<PopWidget>& popup : qAsConst(popupMap_))
        delete popup.data();
    delete mainView_;
    mainView_ = nullptr;
    setActiveDeviceMap(nullptr);
    setMainDeviceFunctions(nullptr);
    setMainWindowHandle(0);
    // Configuration runs may still be writing; the engine's objects go once
    // they are done, so nothing is left running at exit. Deleting the
    // DeviceFunctions closes the keyboard and mouse the scan opened and ends
    // the mouse library's notify thread.
    QThreadPool::globalInstance()->waitForDone();
    if (dataHandlerThread_) {
        dataHandlerThread_->quit();
        dataHandlerThread_->wait();
    }
    delete dataHandler_;
    delete dataHandlerThread_;
    delete deviceFunctions_;
    // A device left half-written is worse than a late exit: a running update
    // is waited for.
    if (firmwareThread_) {
        firmwareThread_->wait();
        delete firmwareThread_.data();
    }
}

float Window::dpiStep() const
{
    QScreen* screen = primaryScreen();
    return dpiStepFor(screen ? screen->logicalDotsPerInch() : 96);
}

float Window::screenFactor() const
{
    QScreen* screen = primaryScreen();
    desktopSize_ = screen ? screen->geometry().size() : QSize(1920, 1080);
    return screenFactorFor(desktopSize_.height());
}

QSize Window::availableScreenSize() const
{
    // The pop-up opens beside the main window, on its screen.
    QScreen* on = screen() ? screen() : primaryScreen();
    return on ? on->availableGeometry().size() : QSize(1920, 1080);
}

void Window::moveActiveWindow(int dx, int dy, QWidget* asking)
{
    // The main page drags the main window by its title strip, also while a
    // pop-up is open; a pop-up's page moves the pop-up opened last.
    QWidget* target = currentPopup_ && asking != this ? static_cast<QWidget*>(currentPopup_.data()) : this;
    target->move(target->pos() + QPoint(dx, dy));
}

bool Window::createDeviceHandler()
{
    dataHandlerThread_ = new QThread();
    dataHandler_ = new device_data_handler(dataHandlerThread_);
    dataHandler_->loadBuiltInKeyCodeTables();
    return true;
}

void Window::setupTheme()
{
    if (Application* app = Application::current())
        app->setThemeRoot(QCoreApplication::applicationDirPath() + "/theme");
}

void Window::createTrayIcon()
{
    trayIcon_ = new SystemTray(this);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        logLine("Application Info: no system tray on this desktop, closing the window hides it and a second start "
                "shows it again");
    trayIcon_->setVisible(true);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, &Window::onSystemtrayActive, Qt::UniqueConnection);
    connect(trayIcon_, &SystemTray::showWidget, this, &Window::onshowWidget);
    connect(trayIcon_, &SystemTray::closeApp, this, &Window::oncloseApp);
}

bool Window::trayAvailable() const
{
    return trayIcon_ && QSystemTrayIcon::isSystemTrayAvailable();
}

bool Window::canMinimise() const { return rvl::windowsCanBeMinimised(); }

void Window::onSystemtrayActive(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Unknown:
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        setWindowState(Qt::WindowActive);
        show();
        break;
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::MiddleClick:
        break;
    }
}

void Window::becomeTargetWindow()
{
    if (ClientHandler* client = ClientHandler::current())
        client->setTargetWindow(this);
}

void Window::makeRequestReceiver(QCefWebView* view, QWidget* window)
{
    if (ClientHandler* client = ClientHandler::current()) {
        client->setListener(view);
        client->setTargetWindow(window);
    }
}

void Window::deviceNotice(rvl::DeviceNotice notice)
{
    if (notice == rvl::DeviceNotice::none)
        return;
    if (PageEventSink* sink = clientHandler())
        sink->sendDevicesChanged();
}

void Window::onJsMessage(const QString& request, const QueryCallbackRef& callback)
{
    const CommandAnswer answer = commands_.onJsMessage(request);
    if (answer.kind == CommandAnswer::Success)
        replySuccess(callback, answer.text);
    else if (answer.kind == CommandAnswer::Failure)
        replyFailure(callback, 0, answer.text);
}

void Window::replySuccess(const QueryCallbackRef& callback, const QString& text)
{
    if (callback)
        callback->Success(text);
}

void Window::replyFailure(const QueryCallbackRef& callback, int code, const QString& text)
{
    if (callback)
        callback->Failure(code, text);
}

DeviceMap Window::refreshDevices()
{
    // The scan takes over a second and talks to the devices: it runs without
    // the map's lock, which only the replacement takes.
    const DeviceMap map = deviceFunctions_->scanDevices();
    deviceMap_.replace(map);
    return map;
}

void Window::showClient()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowStaysOnTopHint);
    show();
}

void Window::openView(const QString& url, int width, int height)
{
    if (popupMap_.contains(url) && popupMap_.value(url))
        return;
    PopWidget* popup = new PopWidget(url, width, height, this);
    popupMap_.insert(url, popup);
    makeRequestReceiver(popup->view(), popup);
    popup->show();
    // The new window is the one in use: without a window manager to
    // activate it, "CloseView" from its page would find no active pop-up.
    popup->activateWindow();
    currentPopup_ = popup;
}

void Window::closeView()
{
    makeRequestReceiver(mainView_, this);
    if (!activePopup_)
        return;
    for (auto it = popupMap_.begin(); it != popupMap_.end();) {
        if (it.value() == activePopup_ || it.value() == currentPopup_ || !it.value())
            it = popupMap_.erase(it);
        else
            ++it;
    }
    activePopup_->deleteLater();
    if (currentPopup_)
        currentPopup_->deleteLater();
    activePopup_ = nullptr;
    currentPopup_ = nullptr;
}

void Window::writeDevice(const QString& xml) { dataHandler_->slot_writeDevice(xml); }

void Window::downloadMacros(const QString& ver, const QString& macroList) { dataHandler_->downloadMacros(ver, macroList); }

void Window::showTip(const QString&)
{
    // Tips are not shown.
}

void Window::quit() { quitApplication(); }

void Window::updateFirmware(const QString& version, const QString& filePath)
{
    if (QThread* thread = update_firmware::start(version, filePath))
        firmwareThread_ = thread;
}

void Window::stopHotKeyFilter()
{
    // The filter gives the mice back before it goes; it is deleted as its
    // thread ends.
    if (deviceFilter_)
        deviceFilter_->stop();
    if (filterThread_) {
        filterThread_->quit();
        filterThread_->wait();
        delete filterThread_;
        filterThread_ = nullptr;
    }
}

void Window::startHotKeyFilter()
{
    stopHotKeyFilter();
    filterThread_ = new QThread();
    deviceFilter_ = new DEVICE_FILTER(filterThread_, std::make_unique<rvl::EvdevStrokeSource>(), deviceFunctions_);
    connect(filterThread_, SIGNAL(finished()), deviceFilter_, SLOT(deleteLater()));
    filterThread_->start(QThread::InheritPriority);
}

void Window::stopMusicCapture()
{
    if (!capturing_)
        return;
    if (PageEventSink* sink = clientHandler())
        sink->sendMusicData(QStringLiteral("StopMusic()"));
    capturing_ = false;
}

QString Window::pcmData() const
{
    QJsonArray left;
    QJsonArray right;
    for (int value : leftChannel_)
        left.append(value);
    for (int value : rightChannel_)
        right.append(value);
    const QJsonObject data{{"LeftChannel", left}, {"RightChannel", right}};
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Indented));
}

void Window::oncloseApp() { quitApplication(); }

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this || event->type() != QEvent::WindowActivate)
        return false;
    makeRequestReceiver(mainView_, this);
    return true;
}

void Window::resizeEvent(QResizeEvent* event)
{
    if (mainView_)
        mainView_->resize(event->size());
    QWidget::resizeEvent(event);
}

void Window::closeEvent(QCloseEvent* event)
{
    hide();
    event->ignore();
}

void Window::onSettingChange()
{
    if (!mainView_)
        return;
    resize(size());
    mainView_->resize(size());
    mainView_->ResizeBrowser(size());
}

PopWidget* Window::currentPopup() const { return currentPopup_; }

PopWidget* Window::activePopup() const { return activePopup_; }

void Window::setActivePopup(PopWidget* popup) { activePopup_ = popup; }

DEVICE_FILTER* Window::deviceFilter() { return deviceFilter_; }
