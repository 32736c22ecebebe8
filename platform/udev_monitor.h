#pragma once
// USB arrival and removal notices from udev, delivered on the thread that owns
// the monitor (the Qt main thread) through its event loop. It stands for the
// device-interface registration of the main window: an arrival is one USB
// device, a removal is any USB removal notice.
#include <QObject>

#include <functional>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace rvl {

enum class DeviceNotice { none, arrival, removal };

// What one udev event of the "usb" subsystem means for the window.
DeviceNotice classifyUsbEvent(const char* action, const char* devtype);

class UdevMonitor : public QObject {
    Q_OBJECT
public:
    explicit UdevMonitor(std::function<void(DeviceNotice)> onNotice, QObject* parent = nullptr);
    ~UdevMonitor() override;

    // Connects to the udev netlink socket; false (and no notices) when udev
    // cannot be reached, which a container or a build machine may well show.
    bool start();

private:
    void readEvents();

    std::function<void(DeviceNotice)> onNotice_;
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace rvl
