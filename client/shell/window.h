#pragma once
// The program's one main window: a frameless widget whose whole area is the
// browser view showing the web front-end. It owns the device-side objects the
// page commands use (the device map, a DeviceFunctions, the configuration
// dispatcher with its thread), turns USB notices into "DevicesChanged",
// follows the screen scale, keeps the browser client pointed at itself when
// it becomes active, hides instead of closing, and carries out the page
// commands (PageCommands decides, the window acts).
#include "cefclient/host_window.h"
#include "cefclient/page_request_dispatcher.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/device_notice_receiver.h"
#include "shell/page_commands.h"
#include "platform/udev_monitor.h"

#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>

#include <array>

class AudioData;
class DEVICE_FILTER;
class DeviceFunctions;
class PopWidget;
class QCefWebView;
class QThread;
class SystemTray;
class device_data_handler;

class Window : public QWidget, public HostWindow, public PageRequestDispatcher, public PageCommandHost {
    Q_OBJECT
    Q_PROPERTY(QString pcmData READ pcmData NOTIFY pcmDataChanged)
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The start page: <portal base URL> + brand + "/client.html".
    static QString startUrl(const QString& portalRootUrl, const QString& brand);

    // HostWindow
    QString brand() const override { return brand_; }
    float dpiStep() const override;
    float screenFactor() const override;
    void moveActiveWindow(int dx, int dy, QWidget* asking = nullptr) override;

    bool createDeviceHandler();
    void setupTheme();
    // The icon in the notification area. Where the desktop has none, the
    // window lives on without it: closing hides it, a second start shows it.
    void createTrayIcon();
    SystemTray* trayIcon() const { return trayIcon_; }
    void setActivePopup(PopWidget* popup);
    // Makes this window the browser client's target window.
    void becomeTargetWindow();
    // The view receives the page requests from now on, and its window is the
    // target of the page's window requests.
    static void makeRequestReceiver(QCefWebView* view, QWidget* window);
    // A USB arrival or removal: the page is told, it asks for the list itself.
    void deviceNotice(rvl::DeviceNotice notice);

    // PageRequestDispatcher: parses and runs one page request, answers once or not at all.
    void onJsMessage(const QString& request, const QueryCallbackRef& callback) override;
    CommandAnswer dofunc(const QString& funcName, const QJsonObject& members) { return commands_.dofunc(funcName, members); }
    static void replySuccess(const QueryCallbackRef& callback, const QString& text);
    static void replyFailure(const QueryCallbackRef& callback, int code, const QString& text);

    // PageCommandHost
    DeviceMap refreshDevices() override;
    void showClient() override;
    void closeMainWindow() override { close(); }
    void openView(const QString& url, int width, int height) override;
    void closeView() override;
    QSize availableScreenSize() const override;
    void writeDevice(const QString& xml) override;
    void downloadMacros(const QString& ver, const QString& macroList) override;
    void showTip(const QString& text) override;
    void quit() override;
    void updateFirmware(const QString& version, const QString& filePath) override;
    QWidget* dialogParent() override { return this; }
    AudioData* musicPlayer() override { return musicPlayer_; }
    DEVICE_FILTER* deviceFilter() override;
    bool trayAvailable() const override;
    bool canMinimise() const override;

    // Runs a new hot-key filter on a thread of its own, in place of the one
    // running.
    void startHotKeyFilter();
    // Ends the loopback capture of the machine's sound, when it runs.
    void stopMusicCapture();
    // The captured spectrum for the page: {"LeftChannel": [...], "RightChannel": [...]}.
    QString pcmData() const;

    QCefWebView* mainView() const { return mainView_; }
    device_map& devices() { return deviceMap_; }
    PopWidget* currentPopup() const;
    PopWidget* activePopup() const;

signals:
    void amplitudeChanged();
    void pcmDataChanged();

public slots:
    void oncloseApp();
    void onshowWidget() { show(); }
    // A plain click, a double click or an unknown activation shows the window
    // in its normal state, active; a right or middle click changes nothing.
    void onSystemtrayActive(QSystemTrayIcon::ActivationReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What the settings-change notice did: the window keeps its size, the
    // view and its browser are laid out again.
    void onSettingChange();
    // Stops the hot-key filter and ends its thread, when one runs.
    void stopHotKeyFilter();

    QCefWebView* mainView_ = nullptr;
    mutable QSize desktopSize_;  // noted by every screenFactor call
    QPointer<PopWidget> currentPopup_;
    QPointer<PopWidget> activePopup_;
    QMap<QString, QPointer<PopWidget>> popupMap_;
    QString brand_;
    SystemTray* trayIcon_ = nullptr;
    device_map deviceMap_;
    // The handle the device libraries post to. A member, so it goes only
    // after the destructor has deleted the device objects and with them
    // ended the libraries' threads.
    device_notice_receiver noticeReceiver_;
    DeviceFunctions* deviceFunctions_ = nullptr;
    device_data_handler* dataHandler_ = nullptr;
    QThread* dataHandlerThread_ = nullptr;
    // The thread of the update started last, while it runs.
    QPointer<QThread> firmwareThread_;
    PageCommands commands_;
    // Null in the program as built: no build creates a music player.
    AudioData* musicPlayer_ = nullptr;
    // The loopback capture's spectrum; capture never starts on this platform.
    std::array<int, 257> leftChannel_{};
    std::array<int, 257> rightChannel_{};
    bool capturing_ = false;
    QThread* filterThread_ = nullptr;
    QPointer<DEVICE_FILTER> deviceFilter_;
};
