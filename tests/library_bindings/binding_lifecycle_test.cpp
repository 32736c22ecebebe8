// The bindings' life: the scan lists the devices their libraries open, the
// mouse's notices reach the receiver's thread, one call at a time enters each
// library, and deleting the DeviceFunctions that opened the devices
// closes them and ends the mouse library's notify thread.
#include "binding_fixture.h"

#include "device_functions/devices/device_scan.h"
#include "tarnlink/sim_controls.h"

#include <QCoreApplication>
#include <QFile>
#include <QDeadlineTimer>

#include <functional>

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

// Operations from several threads, through each binding: the transfers of
// one call (the keyboard's SetLED: profile read, its answer, profile write,
// colour table read, its answer, table write; the mouse's SetConfig: its
// profile read and write) stay together, in the order a lone call makes
// them. The mouse's notify thread reads meanwhile.
TEST_F(BindingLifecycleTest, OneCallAtATimeEntersEachLibrary)
{
    const struct {
        const char* name;
        const char* vendor;
        // The ith call of thread t; no two calls ask for the same colour.
        std::function<bool(DeviceFunctions&, int, int)> call;
    } cases[] = {
        {"keyboard", "vid_05ac",
         [](DeviceFunctions& f, int t, int i) { return f.keyboard()->setLed(t, 5, 5, 1, uint8_t(t), uint8_t(i), 0x40); }},
        {"mouse", "vid_258a",
         [](DeviceFunctions& f, int t, int i) { return f.mouse()->applyLightColor(t, uint8_t(t), uint8_t(i), 0x40); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A write's report id and first byte, "get" and the report id for a read.
        const auto transfers = [&c] {
            std::vector<std::string> found;
            for (const sim::Record& r : sim::records())
                if (r.path.find(c.vendor) != std::string::npos && r.call != sim::Call::ReadInput)
                    found.push_back(r.call == sim::Call::SetFeature ? hex(r.bytes, 0, 2) : "get " + hex(r.bytes, 0, 1));
            return found;
        };
        sim::clearRecords();
        ASSERT_TRUE(c.call(*functions_, 0, 99));
        const std::vector<std::string> one = transfers();
        ASSERT_FALSE(one.empty());

        sim::clearRecords();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([this, &c, t] {
                for (int i = 0; i < 5; ++i)
                    EXPECT_TRUE(c.call(*functions_, t, i));
            });
        for (std::thread& thread : threads)
            thread.join();
        const std::vector<std::string> all = transfers();
        ASSERT_EQ(all.size(), 20u * one.size());
        for (size_t at = 0; at < all.size(); at += one.size())
            EXPECT_EQ(std::vector<std::string>(all.begin() + long(at), all.begin() + long(at + one.size())), one)
                << "call " << at / one.size();
    }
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
