#include "platform/udev_monitor.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <cstring>

namespace rvl {

DeviceNotice classifyUsbEvent(const char* action, const char* devtype)
{
    if (!action)
        return DeviceNotice::none;
    if (std::strcmp(action, "remove") == 0)
        return DeviceNotice::removal;
    if (std::strcmp(action, "add") == 0 && devtype && std::strcmp(devtype, "usb_device") == 0)
        return DeviceNotice::arrival;
    return DeviceNotice::none;
}

UdevMonitor::UdevMonitor(std::function<void(DeviceNotice)> onNotice, QObject* parent)
    : QObject(parent), onNotice_(std::move(onNotice))
{
}

UdevMonitor::~UdevMonitor()
{
    delete notifier_;
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

bool UdevMonitor::start()
{
    if (monitor_)
        return true;
    udev_ = udev_new();
    if (!udev_)
        return false;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", nullptr) < 0
        || udev_monitor_enable_receiving(monitor_) < 0) {
        if (monitor_)
            udev_monitor_unref(monitor_);
        monitor_ = nullptr;
        return false;
    }
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

void UdevMonitor::readEvents()
{
    // The socket is non-blocking: drain what arrived and go back to sleep.
    while (struct udev_device* device = udev_monitor_receive_device(monitor_)) {
        DeviceNotice notice = classifyUsbEvent(udev_device_get_action(device), udev_device_get_devtype(device));
        udev_device_unref(device);
        if (notice != DeviceNotice::none && onNotice_)
            onNotice_(notice);
    }
}

}  // namespace rvl
