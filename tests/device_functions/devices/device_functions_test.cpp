#include "device_functions/devices/device_functions.h"

#include "common/log_ring.h"
#include "device_functions/devices/device_map.h"
#include "device_functions/devices/hid_session.h"
#include "tarnlink/sim_controls.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <functional>

namespace {

using simtest::ScopedScenario;
using simtest::SimLibrary;

const QByteArray kScenario =
    R"({"devices":[{"path":"\\\\?\\hid#vid_0c45&pid_8075&mi_00#1","properties":{"5":"001aff","6":"000000"}}]})";
const std::string kLoggedPath = R"(\\\\?\\hid#vid_0c45&pid_8075&mi_00#1)";

std::string line(const char* entry, const std::string& path, const std::string& rest)
{
    return std::string("{\"entry\":\"") + entry + "\",\"path\":\"" + path + "\"," + rest + "}";
}

class DeviceFunctionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sim.reload(), 1);
        map.replace({{"0c458075", QJsonObject{{"DevicePath", "\\\\?\\hid#vid_0c45&pid_8075&mi_00#1"}}}});
        setActiveDeviceMap(&map);
    }
    void TearDown() override
    {
        setActiveDeviceMap(nullptr);
        devices_handler::setLibraryFolder(QString());
    }

    ScopedScenario scenario{kScenario};
    SimLibrary sim{simtest::appFolder()};
    device_map map;
    bool folderSet = (devices_handler::setLibraryFolder(simtest::appFolder()), true);
    DeviceFunctions functions;
};

using PacketWriter = bool (DeviceFunctions::*)(const QString&, const QString&, const QString&, const QString&);

TEST_F(DeviceFunctionsTest, PacketWrites)
{
    const QString items2049 = QStringList(QVector<QString>(2049, QStringLiteral("0x01")).toList()).join(',');
    struct Case {
        const char* key;
        QString index, packet, length;
        std::string call;  // index, length and data of the call; empty: refused without a call
    } cases[] = {
        {"0C458075", "5", "0x01", "1", R"("index":5,"length":1,"data":"01")"},
        {"0c458075", "3", "0x04,,0x00", "3", R"("index":3,"length":3,"data":"040000")"},
        {"0c458075", "261", "ff,-1,100", "3", R"("index":5,"length":3,"data":"ffff00")"},
        {"0c458075", "x", "4,10", "2", R"("index":0,"length":2,"data":"0410")"},
        {"0c458075", "3", "0x04,0x00,", "2", ""},  // three items
        {"0c458075", "3", "", "0", ""},            // one empty item
        {"0c458075", "3", "", "abc", ""},
        {"0c458075", "3", items2049, "2049", ""},
        {"sync", "3", "0x01", "1", ""},
    };
    const std::pair<const char*, PacketWriter> writers[] = {
        {"dcWriteProperty", &DeviceFunctions::writeProperty},
        {"dcWritePropertyForVDR", &DeviceFunctions::writePropertyForVdr},
        {"dcWriteHFDData", &DeviceFunctions::writeHfdData},
    };
    for (const auto& writer : writers) {
        for (const Case& c : cases) {
            sim.logClear();
            const bool written = (functions.*writer.second)(c.key, c.index, c.packet, c.length);
            const std::string what = std::string(writer.first) + " " + c.packet.left(20).toStdString();
            EXPECT_EQ(written, !c.call.empty()) << what;
            const std::vector<std::string> expected =
                c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{line(writer.first, kLoggedPath, c.call)};
            EXPECT_EQ(sim.log(), expected) << what;
        }
    }
}

TEST_F(DeviceFunctionsTest, StartTransferConvertsItemZeroOnly)
{
    struct Case {
        QString packet, length;
        std::string call;
    } cases[] = {
        {"0x00", "9", R"("index":21,"length":9,"data":"000000000000000000")"},
        {"0x05,0x06,zz", "3", R"("index":21,"length":3,"data":"050000")"},
        {"", "1", R"("index":21,"length":1,"data":"00")"},
        // the library never reads beyond the 2048-byte buffer, nor before it
        {"0x07", "5000", R"("index":21,"length":2048,"data":"07)" + std::string(4094, '0') + "\""},
        {"0x07", "-5", R"("index":21,"length":0,"data":"","firstByte":7)"},
    };
    for (const Case& c : cases) {
        sim.logClear();
        EXPECT_TRUE(functions.writeStartTr("0C458075", "21", c.packet, c.length)) << c.length.toStdString();
        EXPECT_EQ(sim.log(), std::vector<std::string>{line("dcWriteStartTr", kLoggedPath, c.call)});
    }
    EXPECT_FALSE(functions.writeStartTr("sync", "21", "0x00", "9"));
}

TEST_F(DeviceFunctionsTest, Reads)
{
    using Read = std::function<QString()>;
    struct Case {
        const char* what;
        Read read;
        QString text;
        int calls;
    } cases[] = {
        {"property", [&] { return functions.readProperty("0C458075", 5, 3); }, "0x00,0x1a,0xff", 1},
        {"property, fewer", [&] { return functions.readProperty("0c458075", 5, 2); }, "0x00,0x1a", 1},
        {"block from byte 0", [&] { return functions.readHfdData("0c458075", 5, 3); }, "0x00,0x1a,0xff", 1},
        {"length 0", [&] { return functions.readProperty("0c458075", 5, 0); }, "", 1},
        {"unknown key", [&] { return functions.readProperty("sync", 5, 3); }, "", 0},
        {"unknown key, block", [&] { return functions.readHfdData("sync", 5, 3); }, "", 0},
    };
    for (const Case& c : cases) {
        sim.logClear();
        EXPECT_EQ(c.read(), c.text) << c.what;
        EXPECT_EQ(sim.logCount(), c.calls) << c.what;
    }
    // Long reads stop at the buffer's end: 2040 bytes from byte 8, 2048 from byte 0.
    EXPECT_EQ(functions.readProperty("0c458075", 7, 3000).size(), 2040 * 5 - 1);
    EXPECT_EQ(functions.readHfdData("0c458075", 7, 3000).size(), 2048 * 5 - 1);
}

TEST_F(DeviceFunctionsTest, EmptinessAndClearing)
{
    EXPECT_FALSE(functions.propertyIsEmpty("0C458075", 5, 3));
    EXPECT_TRUE(functions.propertyIsEmpty("0c458075", 6, 3));
    EXPECT_TRUE(functions.propertyIsEmpty("0c458075", 5, 0));
    EXPECT_TRUE(functions.clearProperty("0c458075", 5, 3));
    EXPECT_TRUE(functions.propertyIsEmpty("0c458075", 5, 3));
    EXPECT_EQ(functions.readProperty("0c458075", 5, 3), "0x00,0x00,0x00");

    sim.logClear();
    EXPECT_FALSE(functions.clearProperty("0c458075", 5, 2049));
    EXPECT_EQ(sim.logCount(), 0);
    // An unknown key still reaches the library, with an empty path.
    EXPECT_FALSE(functions.clearProperty("sync", 5, 1));
    EXPECT_TRUE(functions.propertyIsEmpty("sync", 5, 1));
    EXPECT_EQ(sim.log(), (std::vector<std::string>{line("dcWriteProperty", "", R"("index":5,"length":1,"data":"00")"),
                                                   line("dcReadProperty", "", R"("index":5,"length":1)")}));
}

TEST_F(DeviceFunctionsTest, ResetAndNotify)
{
    unsigned char record[4] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_TRUE(functions.resetDevice("0C458075"));
    EXPECT_FALSE(functions.notifyDevice("0C458075", record));  // though the library took it
    EXPECT_FALSE(functions.resetDevice("sync"));
    EXPECT_FALSE(functions.notifyDevice("sync", record));
    EXPECT_EQ(sim.log(), (std::vector<std::string>{line("Reset", kLoggedPath, R"("mode":2,"argument":0)"),
                                                   line("dcNotifyDevice", kLoggedPath, R"("value":2,"data":"01020304")")}));
}

TEST_F(DeviceFunctionsTest, WithoutTheLibrary)
{
    QTemporaryDir empty;
    devices_handler::setLibraryFolder(empty.path());
    DeviceFunctions orphan;
    EXPECT_FALSE(orphan.writeProperty("0c458075", "5", "0x01", "1"));
    EXPECT_FALSE(orphan.writeStartTr("0c458075", "5", "0x01", "1"));
    EXPECT_FALSE(orphan.clearProperty("0c458075", 5, 1));
    bool answered = true;
    EXPECT_EQ(orphan.readProperty("0c458075", 5, 2, &answered), "0x00,0x00");
    EXPECT_FALSE(answered) << "zeros of no library taken for the device's";
    EXPECT_EQ(orphan.readHfdData("0c458075", 5, 2), "0x00,0x00");
    EXPECT_TRUE(orphan.propertyIsEmpty("0c458075", 5, 3));
    EXPECT_FALSE(orphan.resetDevice("0c458075"));
    EXPECT_EQ(sim.logCount(), 0);
}

TEST_F(DeviceFunctionsTest, HidSessionReadsNothingAndBannerIsLogged)
{
    unsigned char buffer[64];
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(functions.hid()->read(buffer, 64, 100), 0);
    EXPECT_EQ(buffer[0], 0x5A);

    logRingReset();
    DeviceFunctions another;
    char text[1024];
    logRingDrain(text, sizeof text);
    const hid_api_version* runtime = hid_version();
    const bool same = runtime->major == 0 && runtime->minor == 11 && runtime->patch == 2;
    EXPECT_EQ(std::string(text), std::string("hidapi test/example tool. Compiled with hidapi version 0.11.2, runtime version ") +
                                     hid_version_str() + ".\r\n" +
                                     (same ? "Compile-time version matches runtime version of hidapi.\n\n"
                                           : "Compile-time version is different than runtime version of hidapi.\n]n"));
}

}  // namespace
