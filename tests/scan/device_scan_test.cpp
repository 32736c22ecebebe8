#include "application/qt_print.h"
#include "device_functions/devices/device_scan.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <vector>

namespace {

// One table entry as the library writes it; only the fields the scan reads.
struct Entry {
    const char* path;
    const char* firmware = "";  // 17 characters from offset 40: id (14), one more, last two
    const char* bluetooth = "";
    const char* serial = "";
    int battery = 0;
    int status = 0;
};

DeviceTable tableOf(const std::vector<Entry>& entries)
{
    DeviceTable table;
    unsigned char* bytes = table.data();
    bytes[0] = entries.size() & 0xFF;
    bytes[1] = entries.size() >> 8;
    for (size_t i = 0; i < entries.size(); ++i) {
        unsigned char* e = bytes + rvl::kDeviceTableHeaderSize + i * rvl::kDeviceTableEntrySize;
        const Entry& entry = entries[i];
        std::memcpy(e + rvl::kEntryBluetoothOffset, entry.bluetooth, std::strlen(entry.bluetooth));
        std::memcpy(e + rvl::kEntryFirmwareOffset, entry.firmware, std::strlen(entry.firmware));
        std::memcpy(e + rvl::kEntrySerialOffset, entry.serial, std::strlen(entry.serial));
        e[rvl::kEntryBatteryOffset] = entry.battery;
        e[rvl::kEntryStatusOffset] = entry.status;
        const QString path = QString::fromUtf8(entry.path);
        for (int c = 0; c < path.size(); ++c) {
            e[rvl::kEntryPathOffset + 2 * c] = path[c].unicode() & 0xFF;
            e[rvl::kEntryPathOffset + 2 * c + 1] = path[c].unicode() >> 8;
        }
    }
    return table;
}

// The map as one compact JSON object: keys and members in ascending order.
QString text(const DeviceMap& map)
{
    QJsonObject all;
    for (auto it = map.begin(); it != map.end(); ++it)
        all.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

const char* const kKeyboard = "hid#vid_05ac&pid_024f&mi_01&col02#8&1";
const char* const kMouse = "hid#vid_258a&pid_002e&mi_01#8&2";
const char* const kBxu = "hid#vid_248a&pid_2002&mi_00&col02#8&3";
const char* const kAux2002 = "hid#vid_248a&pid_2002&mi_00&col03#8&4";

struct ScanCase {
    const char* name;
    std::vector<Entry> entries;
    bool keyboardOpens;
    bool mouseOpens;
    const char* expected;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class DeviceScanTest : public ::testing::TestWithParam<ScanCase> {
protected:
    void SetUp() override { resetAuxiliaryInterfaceFlag(); }
    void TearDown() override { resetAuxiliaryInterfaceFlag(); }
};

TEST_P(DeviceScanTest, ClassifiesEntriesByTheFirstRuleThatHolds)
{
    const ScanCase& c = GetParam();
    EXPECT_EQ(text(scanDeviceTable(tableOf(c.entries), [&] { return c.keyboardOpens; },
                                   [&] { return c.mouseOpens; })),
              QString(c.expected));
}

const Entry kFamily{"hid#vid_1956&pid_3010&mi_01&col02#7&9", "QWT-GMC-V1.1.0 17", "1.20", "SN0042", 200, 1};

INSTANTIATE_TEST_SUITE_P(
    Rules, DeviceScanTest,
    ::testing::Values(
        ScanCase{"EmptyTable", {}, true, true, "{}"},
        ScanCase{"KeyboardThatOpens", {{kKeyboard}}, true, false,
                 R"({"05AC024F":{"DevicePath":"hid#vid_05ac&pid_024f&mi_01&col02#8&1","Version":"05AC024F"}})"},
        // Without its library the keyboard is a family device built from its entry.
        ScanCase{"KeyboardThatFailsIsFamily", {{kKeyboard, "KBD-RGB-V1.0.0 12", "abc", "S1", 7, 2}}, false, true,
                 R"({"KBD-RGB-V1.0.0":{"Battery":"7","BluetoothVersion":"","ConnectStatus":"2",)"
                 R"("DevicePath":"hid#vid_05ac&pid_024f&mi_01&col02#8&1","LastVersionNum":"12","ProfileCount":"4",)"
                 R"("Sn":"S1","Version":"KBD-RGB-V1.0.0"}})"},
        // An entry without a firmware id names no family device: the
        // keyboard's two vendor collections, its library not opening them,
        // are the one keyboard of the later rules; a family interface
        // without an id is a generic one, or nothing where it is excluded.
        ScanCase{"KeyboardWithoutIdIsListedOnce", {{"hid#vid_05ac&pid_024f&mi_01&col01#8&0"}, {kKeyboard}}, false, true,
                 R"({"05AC024F":{"DevicePath":"hid#vid_05ac&pid_024f&mi_01&col02#8&1","Version":"05AC024F"}})"},
        ScanCase{"FamilyWithoutIdGoesOn",
                 {{"hid#vid_1956&pid_3010&mi_01&col02#7&9", "", "5.0", "S2", 50, 1}, {"hid#vid_258a&pid_0013&col02#2"}},
                 false, false,
                 R"({"19563010":{"DevicePath":"hid#vid_1956&pid_3010&mi_01&col02#7&9","Version":"19563010"}})"},
        ScanCase{"MouseThatOpens", {{kMouse}}, false, true,
                 R"({"258A002E":{"DevicePath":"hid#vid_258a&pid_002e&mi_01#8&2","Version":"258A002E"}})"},
        // Without its library the mouse goes on to the later rules: no collection, no record.
        ScanCase{"MouseThatFailsGoesOn", {{kMouse}}, true, false, "{}"},
        ScanCase{"Keyboard8075", {{"hid#vid_0c45&pid_8075&mi_00#9&1"}}, false, false,
                 R"({"0c458075":{"DevicePath":"hid#vid_0c45&pid_8075&mi_00#9&1","Version":"0c458075"}})"},
        ScanCase{"FamilyRecord", {kFamily}, false, false,
                 R"({"QWT-GMC-V1.1.0":{"Battery":"200","BluetoothVersion":"1.20","ConnectStatus":"1",)"
                 R"("DevicePath":"hid#vid_1956&pid_3010&mi_01&col02#7&9","LastVersionNum":"17","ProfileCount":"4",)"
                 R"("Sn":"SN0042","Version":"QWT-GMC-V1.1.0"}})"},
        ScanCase{"BluetoothZeroReadsEmpty",
                 {{"hid#vid_276d&pid_2238&col02", "ABC-DEF-V1.0.0 01", "0.00"}},
                 false, false,
                 R"({"ABC-DEF-V1.0.0":{"Battery":"0","BluetoothVersion":"","ConnectStatus":"0",)"
                 R"("DevicePath":"hid#vid_276d&pid_2238&col02","LastVersionNum":"01","ProfileCount":"4","Sn":"",)"
                 R"("Version":"ABC-DEF-V1.0.0"}})"},
        ScanCase{"Auxiliary2002BeforeTheFlagIsGeneric", {{kAux2002}}, false, false,
                 R"({"248A2002":{"DevicePath":"hid#vid_248a&pid_2002&mi_00&col03#8&4","Version":"248A2002"}})"},
        ScanCase{"Auxiliary2002AfterBxuIsTaken",
                 {{kBxu, "BXU-ZDC-V1.2.0 20"}, {kAux2002}},
                 false, false,
                 R"({"BXU-ZDC-V1.2.0":{"Battery":"0","BluetoothVersion":"","ConnectStatus":"0",)"
                 R"("DevicePath":"hid#vid_248a&pid_2002&mi_00&col02#8&3","LastVersionNum":"20","ProfileCount":"4",)"
                 R"("Sn":"","Version":"BXU-ZDC-V1.2.0"}})"},
        ScanCase{"Auxiliary2001IsTaken", {{"hid#vid_248a&pid_2001&mi_00&col03#1"}}, false, false, "{}"},
        ScanCase{"ExcludedIds",
                 {{"HID#VID_258A&PID_0015&MI_00&col01#1"}, {"hid#corvanevd#vid_1111&pid_2222&col01"}},
                 false, false, "{}"},
        ScanCase{"GenericCollection", {{"hid#vid_1234&pid_abcd&col01#7&1"}}, false, false,
                 R"({"1234ABCD":{"DevicePath":"hid#vid_1234&pid_abcd&col01#7&1","Version":"1234ABCD"}})"},
        ScanCase{"NoOrEmptyCollection",
                 {{"hid#vid_1234&pid_abcd&mi_00#7&1"}, {"hid#vid_1234&pid_abcd&col#7&1"}},
                 false, false, "{}"},
        // The last of several collection matches names the device.
        ScanCase{"LastCollectionMatchCounts", {{"vid_1111&pid_2222&col01&vid_3333&pid_4444&col02"}}, false, false,
                 R"({"11112222":{"DevicePath":"vid_1111&pid_2222&col01&vid_3333&pid_4444&col02",)"
                 R"("Version":"11112222"}})"},
        // Equal keys without regard to letter case: the later record stays,
        // and a generic record carries none of an earlier family's fields.
        ScanCase{"LaterEqualKeyReplaces",
                 {{"hid#vid_0c45&pid_8075&mi_00#1"}, {"hid#vid_0c45&pid_8075&mi_01&col02#2"}},
                 false, false,
                 R"({"0C458075":{"DevicePath":"hid#vid_0c45&pid_8075&mi_01&col02#2","Version":"0C458075"}})"},
        ScanCase{"FamilyThenGenericKeepOwnFields",
                 {kFamily, {"hid#vid_5555&pid_6666&col05#2"}},
                 false, false,
                 R"({"55556666":{"DevicePath":"hid#vid_5555&pid_6666&col05#2","Version":"55556666"},)"
                 R"("QWT-GMC-V1.1.0":{"Battery":"200","BluetoothVersion":"1.20","ConnectStatus":"1",)"
                 R"("DevicePath":"hid#vid_1956&pid_3010&mi_01&col02#7&9","LastVersionNum":"17","ProfileCount":"4",)"
                 R"("Sn":"SN0042","Version":"QWT-GMC-V1.1.0"}})"}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// The flag outlives the scan that set it, and the libraries are asked to open
// only for paths of their own interface.
TEST(DeviceScanStateTest, FlagOutlivesScanAndLibrariesAreAskedOnlyForTheirInterface)
{
    resetAuxiliaryInterfaceFlag();
    int keyboardCalls = 0, mouseCalls = 0;
    auto keyboard = [&] { return ++keyboardCalls, false; };
    auto mouse = [&] { return ++mouseCalls, false; };
    scanDeviceTable(tableOf({{kBxu, "BXU-ZDC-V1.2.0 20"}, {"hid#vid_1234&pid_abcd&col01"}}), keyboard, mouse);
    EXPECT_TRUE(auxiliaryInterfaceFlag());
    EXPECT_EQ(text(scanDeviceTable(tableOf({{kAux2002}}), keyboard, mouse)), "{}");
    EXPECT_EQ(keyboardCalls + mouseCalls, 0);
    scanDeviceTable(tableOf({{kKeyboard}, {kMouse}, {kKeyboard}}), keyboard, mouse);
    EXPECT_EQ(keyboardCalls, 2);
    EXPECT_EQ(mouseCalls, 1);
    resetAuxiliaryInterfaceFlag();
}

// A stored count beyond what the table holds is cut to its 127 entries.
TEST(DeviceScanStateTest, CountAbove127IsCutTo127)
{
    std::vector<Entry> entries(rvl::kDeviceTableEntries, Entry{""});
    entries.back().path = "hid#vid_1234&pid_abcd&col01#last";
    DeviceTable table = tableOf(entries);
    table.data()[0] = 0xFF;
    table.data()[1] = 0xFF;
    ASSERT_EQ(table.count(), rvl::kDeviceTableEntries);
    EXPECT_EQ(text(scanDeviceTable(table, nullptr, nullptr)),
              R"({"1234ABCD":{"DevicePath":"hid#vid_1234&pid_abcd&col01#last","Version":"1234ABCD"}})");
}

// A text that fills its whole field has no NUL: reading stops at the field's end.
TEST(DeviceScanStateTest, FullWidthFieldsEndAtTheirWidth)
{
    const DeviceMap map = scanDeviceTable(
        tableOf({{"hid#vid_1956&pid_3016&col02", "ABCDEFGHIJKLMNOPQ", "123456", "SERIAL-1234567XY"}}), nullptr, nullptr);
    ASSERT_EQ(map.size(), 1);
    const QJsonObject record = map.first();
    EXPECT_EQ(map.firstKey(), "ABCDEFGHIJKLMN");
    EXPECT_EQ(record.value("LastVersionNum").toString(), "PQ");
    EXPECT_EQ(record.value("BluetoothVersion").toString(), "12345");
    EXPECT_EQ(record.value("Sn").toString(), "SERIAL-1234567");
}

}  // namespace
