#include "tarnlink/sim_controls.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <thread>

namespace {

using simtest::ScopedScenario;
using simtest::SimLibrary;

const char16_t* kMouse = u"\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const char16_t* kBoot0 = u"\\\\?\\hid#vid_258a&pid_ff12#boot&0#{4d1e55b2-f16f-11cf-88cb-001111000030}";

const QByteArray kScenario = R"({"devices":[
    {"path":"\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}",
     "firmware":"QWT-GMC-V1.1.0X12","bluetooth":"5.1","serial":"SN0123456789AB","battery":200,"status":3,
     "properties":{"5":"001aff","9":"0102"}}]})";

std::string hex(const unsigned char* bytes, int count)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), count).toHex().toStdString();
}

class TarnlinkTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.ok());
        ASSERT_EQ(sim.reload(), 1);
    }
    ScopedScenario scenario{kScenario};
    SimLibrary sim{simtest::appFolder()};
    dcDevicesFn devices = sim.entry<dcDevicesFn>("dcDevices");
    dcWritePropertyFn writeProperty = sim.entry<dcWritePropertyFn>("dcWriteProperty");
    dcReadPropertyFn readProperty = sim.entry<dcReadPropertyFn>("dcReadProperty");
    dcReadHFDDataFn readHfd = sim.entry<dcReadHFDDataFn>("dcReadHFDData");
    ResetFn reset = sim.entry<ResetFn>("Reset");
    dcDeviceExistFn deviceExist = sim.entry<dcDeviceExistFn>("dcDeviceExist");
    dcEraseRomFn eraseRom = sim.entry<dcEraseRomFn>("dcEraseRom");
    dcWriteRomFn writeRom = sim.entry<dcWriteRomFn>("dcWriteRom");
    CheckRomFn checkRom = sim.entry<CheckRomFn>("CheckRom");
    FinishUpdateRomFn finishRom = sim.entry<FinishUpdateRomFn>("FinishUpdateRom");
    dcWriteStartTrFn startTr = sim.entry<dcWriteStartTrFn>("dcWriteStartTr");
    dcWriteHFDDataFn writeHfd = sim.entry<dcWriteHFDDataFn>("dcWriteHFDData");

    // The kept image of the newest transfer under a start record, as hex; "none" when there is none.
    std::string image(int index, int firstByte)
    {
        unsigned char out[64] = {};
        const int length = sim.transferImage(kMouseUtf8, index, firstByte, out, sizeof out);
        return length < 0 ? "none" : hex(out, std::min<int>(length, sizeof out));
    }
    static constexpr const char* kMouseUtf8 =
        "\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}";
};

TEST_F(TarnlinkTest, DeviceTableEntryIsByteExact)
{
    std::vector<unsigned char> table(rvl::kDeviceTableSize, 0);
    unsigned char filter[rvl::kUsageFilterSize] = {};
    devices(table.data(), filter);
    EXPECT_EQ(hex(table.data(), 2), "0100");
    const unsigned char* entry = table.data() + 2;
    EXPECT_EQ(hex(entry, 76), "352e310000"                              // Bluetooth version, 5 bytes
                              + std::string(70, '0')                    // 5..39 not read
                              + "5157542d474d432d56312e312e30" "58" "3132"  // firmware id 40..56
                              + "534e30313233343536373839414" "2"       // serial 57..70
                              + "0000" "c8" "03" "00");                 // 71, 72, battery, status, 75
    EXPECT_EQ(hex(entry + 1086, 15), "005c005c003f005c00680069006400");  // "\\?\hid" from the odd offset
    const size_t units = std::char_traits<char16_t>::length(kMouse);
    EXPECT_EQ(hex(entry + 1087 + 2 * units, 2), "0000");
    std::u16string path;
    for (size_t i = 0; i < units; ++i)
        path += char16_t(entry[1087 + 2 * i] | entry[1088 + 2 * i] << 8);
    EXPECT_TRUE(path == kMouse);
    EXPECT_EQ(hex(entry + 2107, 8), "0000000000000000");  // no second entry
}

TEST_F(TarnlinkTest, TableHoldsAtMost127Entries)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 130; ++i)
        paths.push_back("\\\\?\\hid#vid_1234&pid_abcd&col01#" + std::to_string(i));
    ScopedScenario many(simtest::devicesAt(paths));
    ASSERT_EQ(sim.reload(), 130);
    std::vector<unsigned char> table(rvl::kDeviceTableSize + 16, 0xA5);  // guard bytes after the table
    std::fill(table.begin(), table.begin() + rvl::kDeviceTableSize, 0);
    devices(table.data(), nullptr);
    EXPECT_EQ(table[0] | table[1] << 8, 127);
    EXPECT_EQ(hex(table.data() + rvl::kDeviceTableSize, 16), "a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5");
}

TEST_F(TarnlinkTest, ReadsAnswerWrittenValueElsePreset)
{
    unsigned char buffer[rvl::kTarnlinkBufferSize] = {};
    struct Case {
        dcReadPropertyFn read;
        int index, length, offset;
        const char* value;  // hex of the bytes from offset on, then two more
    } cases[] = {
        {readProperty, 5, 3, 8, "001aff0000"},
        {readProperty, 5, 2, 8, "001a000000"},  // never more than asked for
        {readHfd, 9, 2, 0, "01020000"},
        {readProperty, 7, 4, 8, "0000000000"},  // nothing stored
    };
    for (const Case& c : cases) {
        std::memset(buffer, 0, sizeof buffer);
        EXPECT_EQ(c.read(kMouse, buffer, c.index, c.length), 1);
        EXPECT_EQ(hex(buffer + c.offset, int(strlen(c.value) / 2)), c.value) << c.index;
        EXPECT_EQ(hex(buffer, c.offset), std::string(2 * c.offset, '0'));
    }
    unsigned char value[rvl::kTarnlinkBufferSize] = {0x04, 0x05};
    ASSERT_EQ(writeProperty(kMouse, value, 5, 2), 1);
    std::memset(buffer, 0, sizeof buffer);
    readProperty(kMouse, buffer, 5, 3);
    EXPECT_EQ(hex(buffer + 8, 3), "040500");
    // A device reset forgets what was written: reads answer the presets again.
    ASSERT_EQ(reset(kMouse, 2, 0), 1);
    std::memset(buffer, 0, sizeof buffer);
    readProperty(kMouse, buffer, 5, 3);
    EXPECT_EQ(hex(buffer + 8, 3), "001aff");
    EXPECT_EQ(writeProperty(u"\\\\?\\hid#unknown", value, 5, 2), 0);
    EXPECT_EQ(writeProperty(u"", value, 5, 2), 0);
}

// The entries take 32-bit integers: a value above 255 arrives whole, as the
// caller put it in its register, and is neither cut to 8 bits nor widened
// from whatever the register's upper bits held.
TEST_F(TarnlinkTest, EntriesTakeWholeIntegers)
{
    unsigned char buffer[rvl::kTarnlinkBufferSize] = {};
    // The index entries all have one shape.
    for (const char* name : {"dcWriteProperty", "dcWritePropertyForVDR", "dcWriteStartTr", "dcWriteHFDData",
                             "dcReadProperty", "dcReadHFDData"}) {
        const auto entry = sim.entry<dcWritePropertyFn>(name);
        ASSERT_TRUE(entry) << name;
        sim.logClear();
        entry(kMouse, buffer, 0x1A5, 1);
        const auto log = sim.log();
        ASSERT_EQ(log.size(), 1u) << name;
        EXPECT_NE(log[0].find("\"index\":421,"), std::string::npos) << log[0];
    }
    sim.logClear();
    reset(kMouse, 0x102, 0x10000);
    const auto log = sim.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("\"mode\":258,\"argument\":65536}"), std::string::npos) << log[0];
}

TEST_F(TarnlinkTest, BootLoaderTakesEraseWriteCheckAndFinish)
{
    unsigned char out[rvl::kDeviceExistBufferSize] = {};
    EXPECT_EQ(deviceExist(rvl::kBootLoaderId, out), 0);
    EXPECT_EQ(eraseRom(kBoot0), 1);
    ASSERT_EQ(reset(kMouse, 1, 0), 1);
    ASSERT_EQ(deviceExist(rvl::kBootLoaderId, out), 1);
    EXPECT_TRUE(std::u16string(reinterpret_cast<const char16_t*>(out)) == kBoot0);

    unsigned char chunk[rvl::kTarnlinkBufferSize] = {};
    chunk[0] = 200;
    chunk[1] = 100;
    EXPECT_EQ(writeRom(kBoot0, chunk, 2, 0), 0) << "written before the erase";
    EXPECT_EQ(eraseRom(kBoot0), 0);
    EXPECT_EQ(writeRom(kBoot0, chunk, 2, 2000), 1);
    EXPECT_EQ(writeRom(kBoot0, chunk, 0, 4000), 1);
    EXPECT_EQ(writeRom(kBoot0, chunk, 2000, 66936 - 1999), 0) << "past the image";
    EXPECT_EQ(checkRom(kBoot0, 2002, 300), 1);
    EXPECT_EQ(checkRom(kBoot0, 2001, 300), 0);
    EXPECT_EQ(checkRom(kMouse, 2002, 300), -1);
    EXPECT_EQ(reset(kMouse, 2, 0), 0) << "the device is in its boot loader";

    EXPECT_EQ(finishRom(kBoot0), 1);
    EXPECT_EQ(deviceExist(rvl::kBootLoaderId, out), 0);
    EXPECT_EQ(reset(kMouse, 2, 0), 1);

    // The image as written up to the end of the furthest chunk (the empty one
    // at 4000), zeros where nothing was, kept after the finish.
    unsigned char image[4001];
    std::memset(image, 0xAA, sizeof image);
    ASSERT_EQ(sim.rom(u"\\\\?\\HID#VID_258A&PID_FF12#BOOT&0#{4d1e55b2-f16f-11cf-88cb-001111000030}", image,
                      sizeof image),
              4000);
    EXPECT_EQ(hex(image + 1998, 5), "0000c86400");
    EXPECT_EQ(hex(image + 3998, 3), "0000aa");
    EXPECT_EQ(sim.rom(kMouse, nullptr, 0), -1) << "no boot-loader path";
}

TEST_F(TarnlinkTest, JournalHasOneLinePerCall)
{
    QTemporaryDir dir;
    const QString journal = dir.filePath("journal.jsonl");
    setenv("RAVELIN_TARNLINK_JOURNAL", journal.toLocal8Bit().constData(), 1);
    unsigned char buffer[rvl::kTarnlinkBufferSize] = {0x01, 0xAB};
    writeProperty(kMouse, buffer, 5, 2);
    readProperty(kMouse, buffer, 7, 3);
    reset(kMouse, 1, 0);
    deviceExist(rvl::kBootLoaderId, buffer);
    eraseRom(kBoot0);
    writeRom(kBoot0, buffer, 1, 2000);
    checkRom(kBoot0, 1, 0x1016);
    unsigned char filter[rvl::kUsageFilterSize] = {1, 0, 0xA0, 0xFF};
    devices(nullptr, filter);
    unsetenv("RAVELIN_TARNLINK_JOURNAL");

    const std::string mouse = R"(\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030})";
    const std::string boot = R"(\\\\?\\hid#vid_258a&pid_ff12#boot&0#{4d1e55b2-f16f-11cf-88cb-001111000030})";
    const std::vector<std::string> expected = {
        R"({"entry":"dcWriteProperty","path":")" + mouse + R"(","index":5,"length":2,"data":"01ab"})",
        R"({"entry":"dcReadProperty","path":")" + mouse + R"(","index":7,"length":3})",
        R"({"entry":"Reset","path":")" + mouse + R"(","mode":1,"argument":0})",
        R"({"entry":"dcDeviceExist","id":"Vid_258a&Pid_ff12"})",
        R"({"entry":"dcEraseRom","path":")" + boot + R"("})",
        R"({"entry":"dcWriteRom","path":")" + boot + R"(","length":1,"offset":2000,"data":"5c"})",
        R"({"entry":"CheckRom","path":")" + boot + R"(","length":1,"check":4118})",
        R"({"entry":"dcDevices","data":"0100a0ff)" + std::string(152, '0') + R"("})",
    };
    QFile file(journal);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> lines;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(sim.log(), expected) << "the in-process log holds the same lines";
}

// A long run keeps the newest 10000 lines, oldest first, also across the
// point where the newest lines took the places of the oldest.
TEST_F(TarnlinkTest, CallLogKeepsTheNewestLinesInOrder)
{
    unsigned char buffer[rvl::kTarnlinkBufferSize] = {};
    for (int index = 0; index < 10005; ++index)
        readProperty(kMouse, buffer, index, 1);
    const std::vector<std::string> log = sim.log();
    ASSERT_EQ(log.size(), 10000u);
    for (const auto& [at, index] : {std::pair{0, 5}, {9994, 9999}, {9995, 10000}, {9999, 10004}})
        EXPECT_NE(log[at].find(",\"index\":" + std::to_string(index) + ","), std::string::npos) << log[at];
}

// Each start record opens an image that the blocks fill until the end record;
// the newest image per start record is the one kept.
TEST_F(TarnlinkTest, KeepsWhatEachBlockTransferWrote)
{
    ASSERT_NE(sim.transferImage, nullptr);
    unsigned char record[rvl::kTarnlinkBufferSize] = {0x81};
    unsigned char block[rvl::kTarnlinkBufferSize] = {0x11, 0x22, 0x33};
    writeHfd(kMouse, block, 19, 1);  // no transfer open: kept nowhere
    EXPECT_EQ(startTr(kMouse, record, 19, 9), 1);
    EXPECT_EQ(writeHfd(kMouse, block, 19, 2), 1);
    block[0] = 0x44;
    EXPECT_EQ(writeHfd(kMouse, block, 19, 3), 1);
    record[0] = 0x81;
    EXPECT_EQ(startTr(kMouse, record, 2, 0), 1);
    writeHfd(kMouse, block, 19, 1);  // after the end: kept nowhere
    record[0] = 0x00;
    startTr(kMouse, record, 240, 0);  // a command: opens nothing
    EXPECT_EQ(image(19, 0x81), "1122442233");
    EXPECT_EQ(image(240, 0x00), "none");

    // A failing start record opens nothing; a second transfer under the same
    // record replaces what the first left for its record.
    sim.fail("dcWriteStartTr", 1);
    record[0] = 0x81;
    EXPECT_EQ(startTr(kMouse, record, 19, 9), 0);
    writeHfd(kMouse, block, 19, 1);
    EXPECT_EQ(image(19, 0x81), "1122442233");
    startTr(kMouse, record, 19, 9);
    writeHfd(kMouse, block, 19, 1);
    EXPECT_EQ(image(19, 0x81), "44") << "an open transfer counts as it stands";
    EXPECT_EQ(sim.transferImage("no such device", 19, 0x81, nullptr, 0), -1);

    const std::vector<std::string> ends = sim.calls("dcWriteStartTr");
    ASSERT_GE(ends.size(), 3u);
    EXPECT_NE(ends[1].find(R"("data":"","firstByte":129,"startIndex":19,"startByte":129,"image":"1122442233"})"),
              std::string::npos)
        << "the end record's line carries its byte 0 and the image: " << ends[1];
    EXPECT_NE(ends[2].find(R"("length":0,"data":"","firstByte":0})"), std::string::npos)
        << "a command of length 0 shows its byte 0: " << ends[2];
}

TEST_F(TarnlinkTest, ChosenCallFails)
{
    unsigned char buffer[rvl::kTarnlinkBufferSize] = {};
    sim.fail("dcWriteProperty", 2);
    EXPECT_EQ(writeProperty(kMouse, buffer, 1, 1), 1);
    EXPECT_EQ(writeProperty(kMouse, buffer, 1, 1), 0);
    EXPECT_EQ(writeProperty(kMouse, buffer, 1, 1), 1);
    sim.fail("dcEraseRom", 0);
    reset(kMouse, 1, 0);
    EXPECT_EQ(eraseRom(kBoot0), 1);
    EXPECT_EQ(eraseRom(kBoot0), 1);
    sim.fail(nullptr, 0);
    EXPECT_EQ(eraseRom(kBoot0), 0);
    EXPECT_EQ(sim.calls("dcWriteProperty").size(), 3u) << "failing calls are logged too";
}

// The probe must see callers that do not serialise, or its zero elsewhere means nothing.
TEST_F(TarnlinkTest, OverlapProbeSeesUnserialisedCallers)
{
    sim.overlapProbe(10000000);
    unsigned char a[rvl::kTarnlinkBufferSize] = {}, b[rvl::kTarnlinkBufferSize] = {};
    std::thread first([&] { readProperty(kMouse, a, 5, 3); });
    std::thread second([&] { readProperty(kMouse, b, 5, 3); });
    first.join();
    second.join();
    EXPECT_EQ(sim.overlaps(), 1);
    sim.overlapProbe(0);
}

TEST_F(TarnlinkTest, ScribbleOverwritesTheHandedBuffer)
{
    unsigned char buffer[rvl::kTarnlinkBufferSize] = {0x42};
    sim.scribble(1);
    EXPECT_EQ(writeProperty(kMouse, buffer, 3, 1), 1);
    EXPECT_EQ(buffer[0], 0xEE);
    unsigned char read[rvl::kTarnlinkBufferSize] = {};
    readProperty(kMouse, read, 3, 1);
    EXPECT_EQ(read[8], 0x42) << "the value was stored before the scribble";
}

TEST_F(TarnlinkTest, MalformedScenarioMeansNoDevicesAndOneMessage)
{
    ScopedScenario broken("{\"devices\":[{\"path\":");
    testing::internal::CaptureStderr();
    EXPECT_EQ(sim.reload(), 0);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    std::vector<unsigned char> table(rvl::kDeviceTableSize, 0);
    devices(table.data(), nullptr);
    EXPECT_EQ(hex(table.data(), 2), "0000");
}

}  // namespace
