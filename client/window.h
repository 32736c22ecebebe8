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
#include "device_functions/device_map.h"
#include "page_commands.h"
#include "platform/udev_monitor.h"

#include <QMap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class DeviceFunctions;
class PopWidget;
class QCefWebView;
class QThread;
class device_data_handler;

class Window : public QWidget, public HostWindow, public PageRequestDispatcher, public PageCommandHost {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The start page: <portal base URL> + brand + "/client.html".
    static QString startUrl(const QString& portalRootUrl, const QString& brand);

    // HostWindow
    QString brand() const override { return brand_; }
    float dpiStep() const override;
    float screenFactor() const override;
    void moveActiveWindow(int dx, int dy) override;

    bool createDeviceHandler();
    void setupTheme();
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
    void writeDevice(const QString& xml) override;
    void showTip(const QString& text) override;
    void quit() override;
    void updateFirmware(const QString& version, const QString& filePath) override;
    QWidget* dialogParent() override { return this; }

    QCefWebView* mainView() const { return mainView_; }
    device_map& devices() { return deviceMap_; }
    PopWidget* currentPopup() const;

public slots:
    void oncloseApp();
    void onshowWidget() { show(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What the settings-change notice did: the window keeps its size, the
    // view and its browser are laid out again.
    void onSettingChange();

    QCefWebView* mainView_ = nullptr;
    mutable QSize desktopSize_;  // noted by every screenFactor call
    QPointer<PopWidget> currentPopup_;
    QPointer<PopWidget> activePopup_;
    QMap<QString, QPointer<PopWidget>> popupMap_;
    QString brand_;
    device_map deviceMap_;
    DeviceFunctions* deviceFunctions_ = nullptr;
    device_data_handler* dataHandler_ = nullptr;
    QThread* dataHandlerThread_ = nullptr;
    // The thread of the update started last, while it runs.
    QPointer<QThread> firmwareThread_;
    PageCommands commands_;
};
