#include "platform/udev_monitor.h"

#include <gtest/gtest.h>

namespace {

using rvl::DeviceNotice;

// One arrival per USB device (the device-interface class the window
// registered for), a removal for every USB removal whatever its type.
TEST(UdevMonitorTest, UsbEventsMapOntoWindowNotices)
{
    struct Case {
        const char* action;
        const char* devtype;
        DeviceNotice notice;
    } cases[] = {
        {"add", "usb_device", DeviceNotice::arrival},
        {"add", "usb_interface", DeviceNotice::none},
        {"add", nullptr, DeviceNotice::none},
        {"remove", "usb_device", DeviceNotice::removal},
        {"remove", "usb_interface", DeviceNotice::removal},
        {"remove", nullptr, DeviceNotice::removal},
        {"bind", "usb_device", DeviceNotice::none},
        {"change", "usb_device", DeviceNotice::none},
        {nullptr, "usb_device", DeviceNotice::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rvl::classifyUsbEvent(c.action, c.devtype), c.notice)
            << (c.action ? c.action : "null") << " " << (c.devtype ? c.devtype : "null");
}

}  // namespace
