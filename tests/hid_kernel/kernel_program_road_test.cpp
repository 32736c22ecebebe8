// Runs inside the guest: the program's own road to the RGB keyboard and the
// wireless mouse through the real kernel. The scan's rules meet the devices'
// interfaces and open them through the bindings, and configuration requests
// reach the devices' memory through the dispatcher, the appliers, the
// libraries, hidraw and uhid.
//
// A uhid device sits on no USB interface, so the kernel names its collections
// without the "&mi_01" of the real composite device's interface 1, which the
// scan's rules look for. The table the scan classifies therefore names the
// collections hidraw lists as the device access library lists those of the
// real USB device: with the interface number put back.
#include "guest_wait.h"
#include "uhid_device.h"

#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/device_scan.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/devices/ms_handler.h"
#include "platform/hid/hid_port.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QThread>
#include <QThreadPool>

#include <memory>

#if defined(RAVELIN_GUEST_QUARNEL) && defined(RAVELIN_GUEST_SELVIK) && defined(RAVELIN_GUEST_APP_DIR)
namespace hidkernel {
namespace {

namespace models = rvl::hid::models;

QString request(const QString& usbId, const QString& body)
{
    return "<configuration><key name=\"UsbId\" value=\"" + usbId + "\"/>" + body + "</configuration>";
}

QString keySet(int nc, const QString& type, const QString& task)
{
    return QString("<key name=\"Button%1\" nc=\"%1\" action=\"set\"><function type=\"%2\" task=\"%3\"/></key>")
        .arg(nc)
        .arg(type, task);
}

QString lightMode(const QString& mode, const QString& rgb)
{
    return "<light><mode index=\"0\" name=\"Default\" action=\"set\"><key name=\"LightMode\" value=\"" + mode +
           "\"/><key name=\"LightRGB\" value=\"" + rgb + "\"/></mode></light>";
}

// count bytes of a memory area of the device from offset from.
Bytes memoryOf(UhidDevice& device, int area, size_t from, size_t count)
{
    Bytes bytes;
    device.with([&](models::ModelDevice& d) { bytes = d.memory[area]; });
    if (bytes.size() < from + count)
        return {};
    return Bytes(bytes.begin() + long(from), bytes.begin() + long(from + count));
}

// The hidraw collections of the two devices as the USB device's interface 1.
DeviceTable tableOfInterfaceOne()
{
    DeviceTable table;
    int count = 0;
    for (const rvl::hid::InterfaceInfo& info : rvl::hid::enumerate()) {
        std::string path = info.path;
        const size_t ids = path.find("&pid_");
        if (ids == std::string::npos || count == rvl::kDeviceTableEntries)
            continue;
        path.insert(ids + 9, "&mi_01");
        unsigned char* entry = table.data() + rvl::kDeviceTableHeaderSize + count++ * rvl::kDeviceTableEntrySize;
        for (size_t c = 0; c < path.size() && c < size_t(rvl::kEntryPathSize / 2 - 1); ++c)
            entry[rvl::kEntryPathOffset + 2 * c] = uint8_t(path[c]);
    }
    table.data()[0] = uint8_t(count);
    return table;
}

TEST(KernelProgramRoadTest, ScanAppliersAndLibrariesReachBothDevices)
{
    UhidDevice mouse("wireless mouse", models::kMouseVendorId, models::kMouseProductId, models::mouseVendorDescriptor(),
                     "usb-0000:00:14.0-4/input1", models::Model::Mouse);
    UhidDevice keyboard("rgb keyboard", models::kKeyboardVendorId, models::kKeyboardProductId,
                        models::keyboardVendorDescriptor(), "usb-0000:00:14.0-5/input1", models::Model::Keyboard);
    ASSERT_TRUE(eventually([] { return plugged(models::kMouseVendorId, 3) && plugged(models::kKeyboardVendorId, 2); }));

    devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_GUEST_APP_DIR));
    auto functions = std::make_unique<DeviceFunctions>();
    setMainDeviceFunctions(functions.get());
    device_map map;
    setActiveDeviceMap(&map);
    map.replace(scanDeviceTable(
        tableOfInterfaceOne(), [&] { return functions->keyboard()->initKeyboard(); },
        [&] { return functions->mouse()->initMouse(); }));
    QJsonObject listed;
    for (const QString& key : map.copy().keys())
        listed.insert(key, map.lookup(key));
    ASSERT_EQ(map.copy().keys(), (QStringList{"05AC024F", "258A002E"}))
        << QJsonDocument(listed).toJson().toStdString();

    QThread thread;
    auto* handler = new device_data_handler(&thread);
    for (const char* table : {":/drive/D3.0", ":/drive/D4.0"})
        handler->loadKeyCodeTable(table);
    auto apply = [&](const QString& text) {
        handler->slot_writeDevice(text);
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
    };

    // Keyboard: effect 4, and Ctrl+C on key 3.
    apply(request("05ac024f", lightMode("4", "000000")));
    EXPECT_EQ(memoryOf(keyboard, 0xB6, 13, 1), Bytes{4});
    EXPECT_EQ(memoryOf(keyboard, 0xB8, 84, 3), (Bytes{0xEA, 0x7B, 0xFF}));
    apply(request("05ac024f", keySet(3, "KEYBOARD", "LCTRL+C")));
    EXPECT_EQ(memoryOf(keyboard, 0xD4, 12, 4), (Bytes{0x00, 0x00, 0x01, 0x06}));

    // Mouse: colour FF8000 in effect 2, and Play/Pause on button 1.
    apply(request("258a002e", lightMode("2", "FF8000")));
    EXPECT_EQ(memoryOf(mouse, 0x11, 0x41, 3), (Bytes{0xFF, 0x00, 0x80}));
    apply(request("258a002e", keySet(1, "MEDIA", "播放/暂停")));
    EXPECT_EQ(memoryOf(mouse, 0x12, 4, 4), (Bytes{0x22, 0x08, 0x00, 0x00}));

    // Both at once: one colour 12AB34.
    apply(request("sync", "<devices><device version=\"258A002E\" sync=\"1\" rgb=\"12ab34\"/>"
                          "<device version=\"05AC024F\" sync=\"1\" rgb=\"12ab34\"/></devices>"));
    EXPECT_EQ(memoryOf(mouse, 0x11, 0x41, 3), (Bytes{0x12, 0xAB, 0x34}));
    EXPECT_EQ(memoryOf(keyboard, 0xB6, 13, 1), Bytes{1});
    EXPECT_EQ(memoryOf(keyboard, 0xB8, 21, 3), (Bytes{0x34, 0xAB, 0x12}));

    thread.quit();
    thread.wait();
    delete handler;
    setActiveDeviceMap(nullptr);
    setMainDeviceFunctions(nullptr);
    functions.reset();
    devices_handler::setLibraryFolder(QString());
}

}  // namespace
}  // namespace hidkernel
#endif
