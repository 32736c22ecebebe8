// The bindings' life: the scan lists the devices their libraries open, the
// mouse's notices reach the receiver's thread, one call at a time enters the
// keyboard library, and deleting the DeviceFunctions that opened the devices
// closes them and ends the mouse library's notify thread.
#include "binding_fixture.h"

#include "device_functions/device_scan.h"
#include "tarnlink/sim_controls.h"

#include <QCoreApplication>
#include <QFile>
#include <QDeadlineTimer>

namespace bindingtest {
namespace {

using BindingLifecycleTest = BindingTest;

// The path of the last collection of that vendor's interface 1.
std::string lastInterfacePath(const char* vendor)
{
    std::string path;
    for (const hid::InterfaceInfo& info : hid::enumerate())
        if (info.path.find(vendor) != std::string::npos && info.interfaceNumber == 1)
            path = info.path;
    return path;
}

TEST_F(BindingLifecycleTest, ScanListsTheDevicesTheLibrariesOpen)
{
    // The device access library lists the HID interfaces beside its own
    // devices; the keyboard's and mouse's interface 1 are theirs.
    simtest::ScopedScenario scenario(kHidDevices);
    simtest::SimLibrary tarnlink(simtest::appFolder());
    ASSERT_TRUE(tarnlink.ok());
    tarnlink.reload();
    const DeviceMap map = functions_->scanDevices();
    ASSERT_EQ(map.keys(), (QStringList{"05AC024F", "258A002E"}));
    EXPECT_EQ(map["05AC024F"].value("DevicePath").toString().toStdString(), lastInterfacePath("vid_05ac"));
    EXPECT_EQ(map["258A002E"].value("DevicePath").toString().toStdString(), lastInterfacePath("vid_258a"));
    EXPECT_EQ(map["258A002E"].keys(), (QStringList{"DevicePath", "Version"}));

    // Without the keyboard the mouse alone is listed.
    sim::unplug(kKeyboard);
    EXPECT_EQ(functions_->scanDevices().keys(), QStringList{"258A002E"});
}

TEST_F(BindingLifecycleTest, DemoScenarioListsBothBesideThePropertyDevices)
{
    QFile demo(RAVELIN_SOURCE_DIR "/resources/demo/devices.json");
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QByteArray text = demo.readAll();
    ASSERT_EQ(sim::load(text.toStdString()), 2);
    ASSERT_TRUE(functions_->keyboard()->initKeyboard() && functions_->mouse()->initMouse());
    simtest::ScopedScenario scenario(text);
    simtest::SimLibrary tarnlink(simtest::appFolder());
    tarnlink.reload();
    EXPECT_EQ(functions_->scanDevices().keys(),
              (QStringList{"05AC024F", "0c458075", "258A002E", "PZO-ZMC-V1.2.0", "QWT-GKC-V1.1.1", "QWT-GMC-V1.1.0",
                           "VDR-ZKC-V1.1.0", "WFA-DKC-V1.1.0"}));
}

TEST_F(BindingLifecycleTest, MouseNoticesReachTheReceiversThread)
{
    std::vector<std::pair<quint32, quintptr>> notices;
    QObject::connect(&receiver_, &device_notice_receiver::noticed, [&](quint32 message, quintptr wParam, qintptr) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        notices.push_back({message, wParam});
    });
    ASSERT_TRUE(sim::injectInput(kMouse, {0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
    const QDeadlineTimer deadline(10000);
    while (notices.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(notices.size(), 1u) << "the notice did not arrive";
    EXPECT_EQ(notices[0].first, device_notice_receiver::kDeviceNotify);
    EXPECT_EQ(notices[0].second, quintptr(0x55442211));
}

// Operations from several threads: each SetLED's six transfers (profile read,
// its answer, profile write, colour table read, its answer, table write)
// stay together.
TEST_F(BindingLifecycleTest, OneCallAtATimeEntersTheKeyboardLibrary)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(functions_->keyboard()->setLed(t, 5, 5, 1, uint8_t(t), uint8_t(i), 0x40));
        });
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::string> transfers;  // a write's command byte, "get" for a read
    for (const sim::Record& r : sim::records())
        if (r.path.find("vid_05ac") != std::string::npos)
            transfers.push_back(r.call == sim::Call::SetFeature ? hex(r.bytes, 1, 1) : "get");
    ASSERT_EQ(transfers.size(), 20u * 6);
    const std::vector<std::string> one{"83", "get", "03", "88", "get", "08"};
    for (size_t at = 0; at < transfers.size(); at += 6)
        EXPECT_EQ(std::vector<std::string>(transfers.begin() + long(at), transfers.begin() + long(at) + 6), one)
            << "call " << at / 6;
}

TEST_F(BindingLifecycleTest, DeletingTheOpenerClosesTheDevicesAndEndsTheNotifyThread)
{
    EXPECT_EQ(sim::readers(kMouse), 1) << "the notify thread reads the mouse";
    // Another DeviceFunctions that opened nothing leaves both devices open.
    { DeviceFunctions other; }
    EXPECT_EQ(sim::readers(kMouse), 1);
    sim::clearRecords();
    EXPECT_TRUE(functions_->keyboard()->setLed(1, 5, 5, 1, 1, 2, 3));

    setMainDeviceFunctions(nullptr);
    functions_.reset();
    EXPECT_EQ(sim::readers(kMouse), 0) << "the notify thread still reads";
    DeviceFunctions later;
    sim::clearRecords();
    EXPECT_FALSE(later.keyboard()->setLed(1, 5, 5, 1, 1, 2, 3)) << "the keyboard is closed";
    EXPECT_TRUE(written(kKeyboard).empty());
}

}  // namespace
}  // namespace bindingtest
