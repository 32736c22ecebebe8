// Bindings whose library is missing or lacks entries: the device is not
// opened, no call goes through a missing entry, and every request that needs
// one fails and says so in the log instead of passing for done.
#include "common/log_ring.h"
#include "device_functions/dispatch/device_data_handler.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/kb_handler.h"
#include "device_functions/devices/main_window_link.h"
#include "device_functions/devices/ms_handler.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

std::string drainLog()
{
    std::vector<char> text(kLogRingSize);
    logRingDrain(text.data(), kLogRingSize);
    return text.data();
}

class MissingEntriesTest : public ::testing::Test {
protected:
    void SetUp() override { logRingReset(); }
    void TearDown() override { devices_handler::setLibraryFolder(QString()); }
};

TEST_F(MissingEntriesTest, LibrariesWithoutTheirEntries)
{
    devices_handler::setLibraryFolder(QStringLiteral(RAVELIN_STUB_LIBRARIES));
    {
        // The keyboard library lacks all but two entries: it is not opened
        // (its InitDevice would end the test), and lighting fails.
        kb_handler keyboard;
        EXPECT_FALSE(keyboard.loadKeyboardDll());
        EXPECT_FALSE(keyboard.initKeyboard());
        const uint8_t plane[kb_handler::kKeyPositions] = {};
        EXPECT_FALSE(keyboard.setLed(1, 5, 5, 1, 1, 2, 3));
        EXPECT_FALSE(keyboard.setKeyColor(0, plane, plane, plane));
        EXPECT_FALSE(keyboard.setKey("KEYBOARD", 0, "0x02,65,0x00,0"));
        EXPECT_EQ(keyboard.newKeyAction("65", 1, 50, nullptr, 6), 0);
        const std::string log = drainLog();
        for (const char* entry : {"SetLED", "SetKeyColor", "SetKey", "new_key_action"})
            EXPECT_NE(log.find(std::string("RGB keyboard library: no entry ") + entry + ", nothing sent"),
                      std::string::npos)
                << entry << " in:\n" << log;
    }
    {
        // The mouse library has what opening needs, but no SetConfig.
        ms_handler mouse;
        EXPECT_TRUE(mouse.initMouse());
        EXPECT_FALSE(mouse.applyLightColor(2, 1, 2, 3));
        EXPECT_FALSE(mouse.applyLightMode(3, 4));
        EXPECT_NE(drainLog().find("Wireless mouse library: no entry SetConfig, nothing sent"), std::string::npos);
        EXPECT_TRUE(mouse.applyKeyMatrix("MOUSE", 0, "0x01,0x02,0x00,0x00"));
        void* stub = dlopen(RAVELIN_STUB_LIBRARIES "/libQuarnel.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(stub, nullptr);
        auto writes = reinterpret_cast<int (*)()>(dlsym(stub, "stub_matrix_writes"));
        ASSERT_NE(writes, nullptr);
        EXPECT_EQ(writes(), 1);
        dlclose(stub);
    }
}

// No libraries at all: nothing opens, and a request for either device is
// dropped with a log line whether or not the window's bindings exist.
TEST_F(MissingEntriesTest, NoLibraries)
{
    QTemporaryDir empty;
    devices_handler::setLibraryFolder(empty.path());
    DeviceFunctions functions;
    EXPECT_FALSE(functions.keyboard()->initKeyboard());
    EXPECT_FALSE(functions.mouse()->initMouse());
    EXPECT_FALSE(functions.mouse()->applyLightMode(3, 4));
    EXPECT_NE(drainLog().find("Wireless mouse library: no entry SetConfig, nothing sent"), std::string::npos);

    device_map map;
    map.replace({{"05AC024F", QJsonObject{{"DevicePath", "k"}}}, {"258A002E", QJsonObject{{"DevicePath", "m"}}}});
    setActiveDeviceMap(&map);
    QThread thread;
    auto* handler = new device_data_handler(&thread);
    const QString light = "<configuration><key name=\"UsbId\" value=\"%1\"/><light><mode index=\"0\" name=\"Default\" "
                          "action=\"set\"><key name=\"LightMode\" value=\"2\"/></mode></light></configuration>";
    handler->slot_writeDevice(light.arg("05ac024f"));
    handler->slot_writeDevice(light.arg("258a002e"));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    const std::string log = drainLog();
    EXPECT_NE(log.find("RGB keyboard: no library binding, nothing sent"), std::string::npos) << log;
    EXPECT_NE(log.find("Wireless mouse: no library binding, nothing sent"), std::string::npos) << log;
    thread.quit();
    thread.wait();
    delete handler;
    setActiveDeviceMap(nullptr);
}

}  // namespace
