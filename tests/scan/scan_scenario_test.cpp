#include "application/qt_print.h"
#include "device_functions/devices/device_functions.h"
#include "device_functions/devices/device_scan.h"
#include "platform/sleep.h"
#include "tarnlink/sim_controls.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Paths as the library reports them ("\\?\hid#..."), written for JSON.
const QByteArray kScenario = R"({"devices":[
  {"path":"\\\\?\\hid#vid_0c45&pid_8075&mi_00#7&1","firmware":"0c458075"},
  {"path":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#7&2","firmware":"QWT-GMC-V1.1.0 03","bluetooth":"2.1",
   "serial":"SN1","battery":87,"status":1},
  {"path":"\\\\?\\hid#vid_05ac&pid_024f&mi_01&col01#7&3"},
  {"path":"\\\\?\\hid#vid_258a&pid_0013&mi_01&col03#7&4"},
  {"path":"\\\\?\\hid#vid_248a&pid_2001&mi_00&col03#7&5"}
]})";

class ScanScenarioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sim.reload(), 5);
        resetAuxiliaryInterfaceFlag();
    }
    void TearDown() override { devices_handler::setLibraryFolder(QString()); }

    simtest::ScopedScenario scenario{kScenario};
    simtest::SimLibrary sim{simtest::appFolder()};
    rvl::RecordingSleeper sleeper;
    rvl::ScopedSleeper sleeping{&sleeper};
    bool folderSet = (devices_handler::setLibraryFolder(simtest::appFolder()), true);
};

// The scan pauses first, asks the library once with the usage filter, and
// lists what the rules make of the reported interfaces; the keyboard whose
// library cannot open is a generic collection, the excluded and auxiliary
// interfaces are left out.
TEST_F(ScanScenarioTest, ScenarioDevicesBecomeRecords)
{
    DeviceFunctions functions;
    const DeviceMap map = functions.scanDevices();
    EXPECT_EQ(sleeper.pauses(), std::vector<int>{1000});
    QJsonObject all;
    for (auto it = map.begin(); it != map.end(); ++it)
        all.insert(it.key(), it.value());
    EXPECT_EQ(QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)),
              QString(R"({"05AC024F":{"DevicePath":"\\\\?\\hid#vid_05ac&pid_024f&mi_01&col01#7&3","Version":"05AC024F"},)"
                      R"("0c458075":{"DevicePath":"\\\\?\\hid#vid_0c45&pid_8075&mi_00#7&1","Version":"0c458075"},)"
                      R"("QWT-GMC-V1.1.0":{"Battery":"87","BluetoothVersion":"2.1","ConnectStatus":"1",)"
                      R"("DevicePath":"\\\\?\\hid#vid_1956&pid_3010&mi_01&col02#7&2","LastVersionNum":"03",)"
                      R"("ProfileCount":"4","Sn":"SN1","Version":"QWT-GMC-V1.1.0"}})"));
    const std::vector<std::string> calls = sim.calls("dcDevices");
    ASSERT_EQ(calls.size(), 1u);
    const std::string filter = "0100a0ff0100aaff" + std::string(144, '0');
    EXPECT_NE(calls[0].find("\"data\":\"" + filter + "\""), std::string::npos) << calls[0];
}

// Without the library the scan still pauses and finds nothing.
TEST_F(ScanScenarioTest, MissingLibraryGivesAnEmptyScan)
{
    QTemporaryDir empty;
    devices_handler::setLibraryFolder(empty.path());
    DeviceFunctions functions;
    EXPECT_TRUE(functions.scanDevices().isEmpty());
    EXPECT_EQ(sleeper.pauses(), std::vector<int>{1000});
}

}  // namespace
