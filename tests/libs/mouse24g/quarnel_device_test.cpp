// The mouse library's exports against a simulated wireless mouse.
#include "simulated_mouse.h"

#include "libs/mouse24g/drv_lumo.h"

#include <climits>
#include <functional>

namespace mousetest {
namespace {

using Mouse = SimulatedMouse;

TEST_F(Mouse, FoundUnderTheFirstProductCountsAsOnlineWithoutAsking)
{
    SetDebug(1);
    EXPECT_EQ(InitDevice(0), 1);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  CDrv24G  FindDev: looking for VID_258a&PID_002e"));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  Aly24G_2: nCfgSize=520, Size=520"));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  FindHIDDevice OK"));
    sim::clearRecords();
    int online = -7;
    EXPECT_EQ(IsDeviceOnline(&online), 1);
    EXPECT_EQ(online, -7);
    EXPECT_TRUE(sim::records().empty());
}

TEST_F(MouseOfSecondProduct, AsksTheMouseWhetherItIsOnline)
{
    SetDebug(1);
    EXPECT_EQ(InitDevice(0), 1);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  CDrv24G  FindDev: looking for VID_258a&PID_002f"));
    const struct {
        Bytes answer;
        int online;
    } cases[] = {
        {{0x80, 0x01, 0x01, 0, 0}, 1},
        {{0x80, 0x01, 0x00, 0, 0}, 0},
        {{0x80, 0x00, 0x01, 0, 0}, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
    };
    for (const auto& c : cases) {
        sim::setAnswer(kMouse, 0x80, c.answer);
        int online = -7;
        EXPECT_EQ(IsDeviceOnline(&online), 1);
        EXPECT_EQ(online, c.online) << hex(c.answer);
    }
    EXPECT_EQ(IsDeviceOnline(nullptr), 1) << "no value to write";
    sim::failCall(sim::Call::GetFeature, 0, hid::kErrorGenFailure);
    int online = -7;
    EXPECT_EQ(IsDeviceOnline(&online), 0);
    EXPECT_EQ(online, -7);
}

TEST_F(NoMouse, NothingIsFoundAndNothingIsOnline)
{
    EXPECT_EQ(InitDevice(0), 0);
    int online = -7, level = -7, flag = -7;
    EXPECT_EQ(IsDeviceOnline(&online), 0);
    EXPECT_EQ(online, -7);
    EXPECT_EQ(GetPower(&level, &flag), 0);
    EXPECT_EQ(SetConfig(nullptr), 1);
    const MouseConfig config = defaultConfig();
    EXPECT_EQ(SetConfig(&config), -1);
    EXPECT_FALSE(TestLED(1));
    EXPECT_TRUE(sim::records().empty());
}

TEST_F(Mouse, DeviceCodeDecidesWhetherTheMouseIsTheOneConfigured)
{
    const uint8_t code[4] = {0x12, 0x34, 0x56, 0x78};
    const struct {
        const char* name;
        const uint8_t* configured;  // null: leave the one configured before
        Bytes answer;
        int fault;  // GetFeature faults: every read fails
        int result;
        int readers;
    } cases[] = {
        {"same code", code, {0x01, 0x12, 0x34, 0x56, 0x78}, 0, 1, 1},
        {"other code", code, {0x01, 0x12, 0x34, 0x56, 0x79}, 0, -1, 0},
        {"a null code keeps the configured one", nullptr, {0x01, 0, 0, 0, 0}, 0, -1, 0},
        {"all 0xFF", code, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, -1, 0},
        {"unreadable", code, {0x01, 0x12, 0x34, 0x56, 0x78}, 1, -3, 1},
        {"no code configured skips the check", kNoCode, {0x01, 0x99, 0, 0, 0}, 1, 1, 1},
    };
    for (const auto& c : cases) {
        UnInitDevice();
        sim::clearFaults();
        if (c.configured)
            SetHardwareInfo(0x258A, 0x002E, 0x002F, 0x3050, c.configured);
        else
            SetHardwareInfo(0x258A, 0x002E, 0x002F, 0x3050, nullptr);
        sim::setAnswer(kMouse, 0x01, c.answer);
        if (c.fault)
            sim::failCall(sim::Call::GetFeature, 0, hid::kErrorGenFailure);
        LibrarySeams::clear();
        EXPECT_EQ(InitDevice(0), c.result) << c.name;
        EXPECT_EQ(sim::readers(kMouse), c.readers) << c.name << ": the notify handle";
    }
    // Three tries of the device code, each its pause, its command, the
    // command delay and three reads 200 ms apart.
    const std::vector<unsigned> unreadable = {100, 50, 200, 200, 200, 100, 50, 200, 200, 200, 100, 50, 200, 200, 200};
    UnInitDevice();
    SetHardwareInfo(0x258A, 0x002E, 0x002F, 0x3050, code);
    sim::failCall(sim::Call::GetFeature, 0, hid::kErrorGenFailure);
    LibrarySeams::clear();
    SetDebug(1);
    EXPECT_EQ(InitDevice(0), -3);
    EXPECT_EQ(LibrarySeams::pauses(), unreadable);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  FindDev: GetPsd, err=0x1f"));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  GetCmd err=31"));
}

// Unplugged at any open of its lookup, the mouse is not found: the handles
// opened before the unplug are dead, whichever interfaces are still to come.
TEST_F(Mouse, MouseUnpluggedDuringItsLookupIsNotFound)
{
    int opens = 0;
    for (int n = 1;; ++n) {
        UnInitDevice();
        sim::clearFaults();
        sim::replug(kMouse);
        sim::unplugDuring(sim::Call::Open, n, kMouse);
        const int found = InitDevice(0);
        if (!hid::enumerate().empty() || n > 100)
            break;  // the lookup made fewer than n opens
        opens = n;
        EXPECT_EQ(found, 0) << "unplugged at open " << n;
        EXPECT_EQ(sim::readers(kMouse), 0) << "unplugged at open " << n;
    }
    EXPECT_GT(opens, 3) << "the lookup opens the command, data and notify interfaces";
    sim::clearFaults();
    sim::replug(kMouse);
    EXPECT_EQ(InitDevice(0), 1) << "found once it is back";
}

TEST_F(Mouse, PowerState)
{
    open();
    const struct {
        const char* name;
        Bytes answer;
        int result, level, flag;
    } cases[] = {
        {"charging flag", {0x90, 0x10, 0x64, 0, 0}, 1, 100, 1},
        {"not charging", {0x90, 0x11, 0x07, 0, 0}, 1, 7, 0},
        {"other state", {0x90, 0x12, 0x07, 0, 0}, 0, -7, -7},
        {"all 0xFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, -7, -7},
    };
    for (const auto& c : cases) {
        sim::setAnswer(kMouse, 0x90, c.answer);
        int level = -7, flag = -7;
        EXPECT_EQ(GetPower(&level, &flag), c.result) << c.name;
        EXPECT_EQ(level, c.level) << c.name;
        EXPECT_EQ(flag, c.flag) << c.name;
        EXPECT_EQ(GetPower(nullptr, nullptr), c.result) << c.name << ": no values to write";
    }
    // One exchange: the command, the 50 ms delay, the response.
    LibrarySeams::clear();
    sim::clearRecords();
    int level = 0, flag = 0;
    SetDebug(4);
    LibrarySeams::clear();
    ASSERT_EQ(GetPower(&level, &flag), 0);  // the answer left by the last case
    EXPECT_EQ(LibrarySeams::pauses(), std::vector<unsigned>{50});
    ASSERT_EQ(commandWrites().size(), 1u);
    EXPECT_EQ(hex(commandWrites()[0].bytes), "0590000000000000");
    EXPECT_EQ(LibrarySeams::lines(),
              (std::vector<std::string>{"QZDLL  SendCmd: 90,00,00,00,00", "QZDLL  GetCmd 5 ff ff ff ff"}));
}

TEST_F(Mouse, FailingTransfersAreTriedThreeTimesAndAGoneMouseIsNoted)
{
    open();
    SetDebug(1);
    LibrarySeams::clear();
    sim::failCall(sim::Call::SetFeature, 0, hid::kErrorGenFailure);
    int level = -7, flag = -7;
    EXPECT_EQ(GetPower(&level, &flag), 0);
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{200, 200, 200}));
    EXPECT_EQ(LibrarySeams::lines(), std::vector<std::string>{"QZDLL  SendCmd err=31"});

    // The mouse goes away between two calls.
    sim::clearFaults();
    sim::unplug(kMouse);
    LibrarySeams::clear();
    EXPECT_EQ(GetPower(&level, &flag), 0);
    // (The notify thread's read ends as well, and says so.)
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SendCmd err=1167"));
    EXPECT_EQ(level, -7);
    EXPECT_FALSE(TestLED(1)) << "found again while unplugged";
}

TEST_F(Mouse, ProfileBlockReachesTheMouseByteForByte)
{
    open();
    sim::setMemory(kMouse, 0x11, Bytes(146, 0xEE));
    const MouseConfig config = defaultConfig();
    EXPECT_EQ(SetConfig(&config), 1);

    EXPECT_EQ(hex(sim::memory(kMouse, 0x11), 0, 146), goldenDefaultBlock());
    // Read profile 1: the command, its delay, the data report; then the write.
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{50, 50, 50}));
    ASSERT_EQ(commandWrites().size(), 1u);
    EXPECT_EQ(hex(commandWrites()[0].bytes), "0511000000000000");
    ASSERT_EQ(dataWrites().size(), 1u);
    const Bytes report = dataWrites()[0].bytes;
    ASSERT_EQ(report.size(), 520u);
    EXPECT_EQ(hex(report, 0, 8), "0811009200000000");
    EXPECT_EQ(hex(report, 8, 146), goldenDefaultBlock());
    EXPECT_EQ(hex(report, 154), std::string(2 * 366, '0'));
}

TEST_F(Mouse, ProfileBlockIsNotWrittenBackFromABadAnswer)
{
    const MouseConfig config = defaultConfig();
    Bytes shortAnswer = fromHex("0811009200000000");
    shortAnswer.resize(519, 0x5A);  // one byte short of the report
    const struct {
        const char* name;
        std::function<void()> fault;
        uint32_t error;
    } cases[] = {
        {"read fails", [] { sim::failCall(sim::Call::GetFeature, 0, hid::kErrorGenFailure); }, hid::kErrorGenFailure},
        {"another report id", [] { sim::answerNextRead(kMouse, 0x08, fromHex("0911009200000000ffff")); }, 13},
        {"all 0xFF", [] { sim::answerNextRead(kMouse, 0x08, Bytes(520, 0xFF)); }, 13},
        {"short answer", [&] { sim::answerNextRead(kMouse, 0x08, shortAnswer); }, 13},
        {"unplugged during the read", [] { sim::unplugDuring(sim::Call::GetFeature, 1); },
         hid::kErrorDeviceNotConnected},
    };
    SetDebug(1);
    for (const auto& c : cases) {
        sim::replug(kMouse);
        sim::clearFaults();
        ASSERT_EQ(InitDevice(0), 1) << c.name;
        sim::setMemory(kMouse, 0x11, Bytes(146, 0x5A));
        sim::clearRecords();
        LibrarySeams::clear();
        c.fault();
        EXPECT_EQ(SetConfig(&config), -1) << c.name;
        EXPECT_TRUE(dataWrites().empty()) << c.name;
        EXPECT_EQ(sim::memory(kMouse, 0x11), Bytes(146, 0x5A)) << c.name;
        char line[64];
        std::snprintf(line, sizeof line, "QZDLL  Get general data, err=0x%x", unsigned(c.error));
        EXPECT_TRUE(LibrarySeams::hasLine(line)) << c.name;
    }
}

}  // namespace
}  // namespace mousetest
