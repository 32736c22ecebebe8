#pragma once
// The keyboard and mouse libraries of the application folder, loaded by the
// bindings as the program loads them, over a simulated wireless mouse (HID
// device 0) and RGB keyboard (device 1). A DeviceFunctions whose bindings
// opened both stands in for the main window's, with a notice receiver for its
// handle, and a dispatcher whose device map lists both runs the requests.
// The program's pauses are recorded; the libraries' take no time.
#include "common/log_ring.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/device_notice_receiver.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/devices/ms_handler.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"
#include "platform/sleep.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bindingtest {

using Bytes = std::vector<uint8_t>;
namespace hid = rvl::hid;
namespace sim = rvl::hid::sim;

constexpr int kMouse = 0, kKeyboard = 1;
constexpr const char* kHidDevices = R"({"hid":[{"model":"wireless-mouse"},{"model":"rgb-keyboard"}]})";

// Keyboard memory areas (addresses) and the mouse's (data commands).
constexpr int kProfile = 0xB6, kRgbTab = 0xB8, kLedMatrix = 0xBC, kKeyMatrix = 0xD4, kMacroPage = 0xDC;
constexpr int kGeneral = 0x11, kMouseMatrix = 0x12;

// The libraries' pauses only let other threads run.
inline void briefPause(unsigned) { std::this_thread::sleep_for(std::chrono::microseconds(50)); }
inline void noTrace(const char*) {}

inline std::string hex(const Bytes& bytes, size_t from, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = from; i < from + count && i < bytes.size(); ++i) {
        if (i > from)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// A request for the device key with the given elements below the root.
inline QString request(const QString& usbId, const QString& body, const QString& rootAttributes = QString())
{
    return "<configuration Ver=\"K2.0\"" + rootAttributes + "><key name=\"UsbId\" index=\"1\" length=\"4\" value=\"" +
           usbId + "\"/>" + body + "</configuration>";
}

// A key assignment of key nc as the templates write it.
inline QString keySet(int nc, const QString& type, const QString& task)
{
    return QString("<key name=\"Button%1\" index=\"%2\" length=\"15\" value=\"x\" nc=\"%1\" action=\"set\">"
                   "<function type=\"%3\" task=\"%4\"/></key>")
        .arg(nc)
        .arg(11 + nc)
        .arg(type.toHtmlEscaped(), task.toHtmlEscaped());
}

// The log ring's unread text.
inline std::string drainLog()
{
    std::vector<char> text(kLogRingSize);
    logRingDrain(text.data(), kLogRingSize);
    return text.data();
}

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hid::installSleep(&briefPause);
        hid::installDebugOutput(&noTrace);
        ASSERT_EQ(sim::load(kHidDevices), 2);
        devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_APP_DIR));
        setMainWindowHandle(receiver_.handle());
        functions_ = std::make_unique<DeviceFunctions>();
        setMainDeviceFunctions(functions_.get());
        ASSERT_TRUE(functions_->keyboard()->initKeyboard()) << "the keyboard library did not open the keyboard";
        ASSERT_TRUE(functions_->mouse()->initMouse()) << "the mouse library did not open the mouse";
        setActiveDeviceMap(&map_);
        map_.replace({{"05AC024F", QJsonObject{{"DevicePath", "k"}, {"Version", "05AC024F"}}},
                      {"258A002E", QJsonObject{{"DevicePath", "m"}, {"Version", "258A002E"}}}});
        handler_ = new device_data_handler(&thread_);
        handler_->loadBuiltInKeyCodeTables();
        sim::clearRecords();
        sleeper_.clear();
        logRingReset();
    }

    void TearDown() override
    {
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "a run did not end";
        thread_.quit();
        thread_.wait();
        delete handler_;
        setActiveDeviceMap(nullptr);
        setMainDeviceFunctions(nullptr);
        functions_.reset();
        setMainWindowHandle(0);
        devices_handler::setLibraryFolder(QString());
        sim::uninstall();
        hid::installDebugOutput(nullptr);
        hid::installSleep(nullptr);
    }

    // Runs one request through the dispatcher to its end.
    void apply(const QString& text)
    {
        handler_->slot_writeDevice(text);
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the run did not end: a lock held?";
    }

    // The feature reports written to a device, in order.
    static std::vector<Bytes> written(int device)
    {
        const char* vendor = device == kMouse ? "vid_258a" : "vid_05ac";
        std::vector<Bytes> reports;
        for (const sim::Record& r : sim::records())
            if (r.call == sim::Call::SetFeature && r.path.find(vendor) != std::string::npos)
                reports.push_back(r.bytes);
        return reports;
    }

    static Bytes area(int device, int address) { return sim::memory(device, address); }

    device_notice_receiver receiver_;
    std::unique_ptr<DeviceFunctions> functions_;
    device_map map_;
    QThread thread_;
    device_data_handler* handler_ = nullptr;
    rvl::RecordingSleeper sleeper_;
    rvl::ScopedSleeper sleeping_{&sleeper_};
};

}  // namespace bindingtest
