// The keyboard library's exports against a simulated RGB keyboard.
#include "simulated_keyboard.h"

#include <climits>
#include <functional>
#include <numeric>

namespace keyboardtest {
namespace {

using Keyboard = SimulatedKeyboard;

Bytes filled(size_t length, uint8_t value) { return Bytes(length, value); }

Bytes counting(size_t length, uint8_t first)
{
    Bytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// A bulk answer as the keyboard gives it for a read command and area.
Bytes bulkAnswer(uint8_t command, uint8_t area, uint8_t fill)
{
    Bytes answer(1032, fill);
    answer[0] = 0x06;
    answer[1] = command;
    answer[2] = area;
    return answer;
}

TEST_F(Keyboard, LookupFindsBothInterfacesAndTracesOnlyTheBulkOne)
{
    SetDebug(1);
    LibrarySeams::clear();
    EXPECT_EQ(InitDevice(7), 1);
    const std::vector<std::string> lines = LibrarySeams::lines();
    EXPECT_EQ(lines[0], "QZDLL  CDrvVexaRGB::ClearHandle");
    EXPECT_EQ(lines[1], "QZDLL  CDrvVexaRGB: looking for VID_05AC&PID_024F");
    size_t opens = 0;
    for (const std::string& line : lines)
        opens += line.find(" = CreateFile:(") != std::string::npos;
    EXPECT_EQ(opens, 2u) << "the boot keyboard and the bulk interface, the command lookup untraced";
    EXPECT_EQ(lines.back().rfind("QZDLL  m_hDevice=0x", 0), 0u) << lines.back();

    ASSERT_EQ(sim::load(R"({"hid":[{"model":"wireless-mouse"}]})"), 1);
    LibrarySeams::clear();
    EXPECT_EQ(InitDevice(0), 0);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  m_hDevice=0x0, m_hCmd=0x0"));
    EXPECT_EQ(LibrarySeams::lines().back(), "QZDLL  CDrvVexaRGB::ClearHandle");
}

TEST_F(Keyboard, LightingModeWritesTheProfileThenTheModesFirstColour)
{
    sim::setMemory(kKeyboard, kProfileArea, filled(136, 0xEE));
    EXPECT_EQ(SetLED(4, 5, 5, 1, 0xFF7BEA), 1);

    Bytes profile = filled(136, 0xEE);
    profile[0] = 0x00;
    profile[12] = 0x00;
    profile[13] = 4;
    profile[28 + 8] = 7;
    profile[29 + 8] = 0x55;
    EXPECT_EQ(hex(sim::memory(kKeyboard, kProfileArea), 0, 136), hex(profile));
    EXPECT_EQ(hex(sim::memory(kKeyboard, kRgbTabArea), 21 * 4 - 1, 5), "00ea7bff00");
    EXPECT_EQ(commands(), (std::vector<std::string>{"0583b6000000", "0588b8000000"}));
    const std::vector<Bytes> writes = bulkWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(hex(writes[0], 0, 8), "0603b60000000000");
    EXPECT_EQ(hex(writes[0], 8 + 136), std::string(2 * (1024 - 136), '0'));
    EXPECT_EQ(hex(writes[1], 0, 8), "0608b80040000000");
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{20, 30, 30, 20, 30}));

    // The colour is already the mode's first: the table stays as it is.
    sim::clearRecords();
    EXPECT_EQ(SetLED(4, 1, 2, 0, 0xFF7BEA), 1);
    ASSERT_EQ(bulkWrites().size(), 1u);
    EXPECT_EQ(hex(sim::memory(kKeyboard, kProfileArea), 36, 2), "0021");

    // The last mode, parameters wider than their nibbles.
    EXPECT_EQ(SetLED(19, 0x1F, 0x1F, 9, 0x123456), 1);
    EXPECT_EQ(hex(sim::memory(kKeyboard, kProfileArea), 66, 2), "07ff");
    EXPECT_EQ(hex(sim::memory(kKeyboard, kRgbTabArea), 21 * 19, 3), "563412");
}

TEST_F(Keyboard, LightingModeOutsideItsRangeSendsNothing)
{
    for (int mode : {-1, 20, INT_MAX, INT_MIN})
        EXPECT_EQ(SetLED(mode, 0, 0, 1, 0), 0) << mode;
    EXPECT_TRUE(sim::records().empty());
}

TEST_F(Keyboard, ReadsThatAreWrittenBackMustBeWholeAnswersToThem)
{
    Bytes shortAnswer = bulkAnswer(0x83, 0xB6, 0x5A);
    shortAnswer.resize(1031);
    const struct {
        const char* name;
        Bytes answer;
    } cases[] = {
        {"the echo of another read", bulkAnswer(0x84, 0xB6, 0x5A)},
        {"another report id", [] { Bytes a = bulkAnswer(0x83, 0xB6, 0x5A); a[0] = 0x07; return a; }()},
        {"all 0xFF", filled(1032, 0xFF)},
        {"one byte short", shortAnswer},
    };
    SetDebug(1);
    for (const auto& c : cases) {
        sim::clearRecords();
        LibrarySeams::clear();
        sim::answerNextRead(kKeyboard, 0x06, c.answer);
        EXPECT_EQ(SetLED(3, 1, 1, 1, 0x00FF00), 0) << c.name;
        EXPECT_TRUE(bulkWrites().empty()) << c.name;
        EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SetLED: GetProfile failed")) << c.name;
    }

    // The key matrix read has no echo to test, but its answer must be whole.
    Bytes shortKeys = bulkAnswer(0x84, 0xD4, 0);
    shortKeys.resize(600);
    sim::answerNextRead(kKeyboard, 0x06, shortKeys);
    const Bytes entries(528, 0);
    sim::clearRecords();
    EXPECT_EQ(SetKey(entries.data(), 528), 0);
    EXPECT_TRUE(bulkWrites().empty());
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SetKey: GetKeyMatrix failed"));
}

TEST_F(Keyboard, LaterLightingStepsThatFailLeaveTheEarlierWritten)
{
    const struct {
        const char* name;
        sim::Call call;
        int nth;  // from the start of SetLED
        const char* line;
    } cases[] = {
        {"colour table read", sim::Call::GetFeature, 2, "QZDLL  SetLED: GetLedRgbTab failed"},
        {"colour table write", sim::Call::SetFeature, 4, "QZDLL  SetLED: SetLedRgbTab failed"},
    };
    SetDebug(1);
    for (const auto& c : cases) {
        sim::clearRecords();
        sim::clearFaults();
        LibrarySeams::clear();
        sim::setMemory(kKeyboard, kRgbTabArea, filled(420, 0));
        for (int i = 0; i < 3; ++i)
            sim::failCall(c.call, c.nth, hid::kErrorGenFailure);
        EXPECT_EQ(SetLED(2, 1, 1, 1, 0x0000FF), 0) << c.name;
        EXPECT_TRUE(LibrarySeams::hasLine(c.line)) << c.name;
        ASSERT_FALSE(bulkWrites().empty()) << c.name;
        EXPECT_EQ(hex(bulkWrites()[0], 0, 2), "0603") << c.name << ": the profile stays written";
    }
}

TEST_F(Keyboard, PerKeyColoursFillTheirSlotAcrossBothHalves)
{
    sim::setMemory(kKeyboard, kLedLowArea, filled(1024, 0xEE));
    sim::setMemory(kKeyboard, kLedHighArea, filled(1024, 0xEE));
    const Bytes red = counting(126, 0x00), green = counting(126, 0x80), blue = counting(126, 0x01);
    EXPECT_EQ(SetKeyColor(2, red.data(), green.data(), blue.data()), 1);

    // Slot 2 starts at 756: blue, green, then red, whose last 110 bytes open
    // the second half.
    const Bytes low = sim::memory(kKeyboard, kLedLowArea), high = sim::memory(kKeyboard, kLedHighArea);
    EXPECT_EQ(int(low[755]), 0xEE);
    EXPECT_EQ(Bytes(low.begin() + 756, low.begin() + 882), blue);
    EXPECT_EQ(Bytes(low.begin() + 882, low.begin() + 1008), green);
    EXPECT_EQ(Bytes(low.begin() + 1008, low.end()), Bytes(red.begin(), red.begin() + 16));
    EXPECT_EQ(Bytes(high.begin(), high.begin() + 110), Bytes(red.begin() + 16, red.end()));
    EXPECT_EQ(int(high[110]), 0xEE);
    const Bytes profile = sim::memory(kKeyboard, kProfileArea);
    EXPECT_EQ(hex(profile, 12, 3), "0100" "22");
    EXPECT_EQ(commands(), (std::vector<std::string>{"0583b6000000", "0589bc000000", "0589c0000000"}));
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{20, 20, 30, 30, 20, 20, 20, 30, 30}));
}

TEST_F(Keyboard, PerKeyColourRefusals)
{
    const Bytes plane(126, 1);
    for (int slot : {5, -1, INT_MAX})
        EXPECT_EQ(SetKeyColor(slot, plane.data(), plane.data(), plane.data()), 0) << slot;
    EXPECT_EQ(SetKeyColor(0, nullptr, plane.data(), plane.data()), 0);
    EXPECT_EQ(SetKeyColor(0, plane.data(), plane.data(), nullptr), 0);
    EXPECT_TRUE(sim::records().empty());

    // A colour matrix answer that echoes another read.
    int pause = 0;
    LibrarySeams::onPause([&](unsigned) {
        if (++pause == 4)  // just before the matrix is read
            sim::answerNextRead(kKeyboard, 0x06, bulkAnswer(0x88, 0xBC, 0));
    });
    SetDebug(1);
    EXPECT_EQ(SetKeyColor(0, plane.data(), plane.data(), plane.data()), 0);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SetKeyColor: GetLedMatrix failed"));
    ASSERT_EQ(bulkWrites().size(), 1u) << "only the profile";
}

TEST_F(Keyboard, KeyTableTranslatesEachDescribedKey)
{
    Bytes matrix(1024);
    for (size_t i = 0; i < matrix.size(); i += 4) {
        const uint8_t entry[4] = {0x11, 0x22, 0x33, 0x44};
        std::copy(entry, entry + 4, matrix.begin() + long(i));
    }
    const uint8_t handOn[4] = {0x02, 0, 0, 5}, handOnTooFar[4] = {0x02, 0, 0, 200};
    std::copy(handOn, handOn + 4, matrix.begin() + 4 * 5);
    std::copy(handOnTooFar, handOnTooFar + 4, matrix.begin() + 4 * 6);
    sim::setMemory(kKeyboard, kKeyArea, matrix);

    Bytes entries(528, 0);
    const uint8_t described[][4] = {
        {0, 0, 0x41, 0},  // entry 3: A
        {0, 2, 0, 0},     // entry 4: left Shift alone
        {1, 0, 34, 0},    // entry 5: Play/Pause, handed on to entry 137
        {3, 1, 0, 0},     // entry 6: right click, handed on past the matrix
        {9, 9, 9, 9},     // entry 7: nothing the keyboard does
    };
    for (int i = 0; i < 5; ++i)
        std::copy(described[i], described[i] + 4, entries.begin() + 4 * (3 + i));
    EXPECT_EQ(SetKey(entries.data(), unsigned(entries.size())), 1);

    const Bytes written = sim::memory(kKeyboard, kKeyArea);
    EXPECT_EQ(hex(written, 0, 4 * 8), "11223344" "11223344" "11223344" "00000004" "060000e1" "02000005" "020000c8"
                                      "00000000");
    EXPECT_EQ(hex(written, 4 * 137, 4), "040000cd");
    EXPECT_EQ(hex(written, 4 * 8, 4), "11223344") << "an entry of four 0 bytes leaves the key";
    EXPECT_EQ(hex(bulkWrites().at(0), 0, 8), "0604d40040000000");
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{20, 20, 30}));

    // A table longer than the matrix counts as the matrix.
    Bytes longTable(4096, 0);
    longTable[4 * 200 + 2] = 0x42;  // B
    longTable[4 * 300 + 2] = 0x43;  // past the matrix: not read
    EXPECT_EQ(SetKey(longTable.data(), 0xFFFFFFFFu), 1);
    EXPECT_EQ(hex(sim::memory(kKeyboard, kKeyArea), 4 * 200, 4), "00000005");
}

TEST_F(Keyboard, KeyTableOfAWrongSize)
{
    const Bytes entries(528, 0);
    SetDebug(1);
    EXPECT_EQ(SetKey(entries.data(), 527), 0);
    EXPECT_EQ(SetKey(entries.data(), 0), 0);
    EXPECT_EQ(SetKey(nullptr, 528), 0);
    EXPECT_TRUE(sim::records().empty());
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SetKey: wrong param, pBuffer=0, bytesToWrite=528"));
}

TEST_F(Keyboard, MacroAreaGoesOutInFourPages)
{
    Bytes area(4096);
    for (size_t i = 0; i < area.size(); ++i)
        area[i] = uint8_t(1 + i / 1024);
    EXPECT_EQ(SetMacro(area.data(), 4096), 1);
    const int pages[4] = {0xDC, 0xE0, 0xE4, 0xE8};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(sim::memory(kKeyboard, pages[p]), Bytes(1024, uint8_t(p + 1))) << p;
    ASSERT_EQ(bulkWrites().size(), 4u);
    EXPECT_EQ(hex(bulkWrites()[3], 0, 8), "0605e80040000000");
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{30, 30, 30}));

    sim::clearRecords();
    SetDebug(1);
    for (unsigned size : {4095u, 4097u, 0u})
        EXPECT_EQ(SetMacro(area.data(), size), 0) << size;
    EXPECT_EQ(SetMacro(nullptr, 4096), 0);
    EXPECT_TRUE(sim::records().empty());
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SetMacro: wrong param, nSize=4095"));

    for (int i = 0; i < 3; ++i)
        sim::failCall(sim::Call::SetFeature, 3, hid::kErrorGenFailure);
    EXPECT_EQ(SetMacro(area.data(), 4096), 0);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SetMacro: write err, nAddr=0xe4"));
    EXPECT_EQ(bulkWrites().size(), 2u);
}

TEST_F(Keyboard, DeviceCode)
{
    const uint8_t code[4] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(SetPassword(code), 1);
    EXPECT_EQ(commands(), std::vector<std::string>{"050101020304"});
    EXPECT_EQ(sim::memory(kKeyboard, 1), Bytes(code, code + 4));
    EXPECT_EQ(SetPassword(nullptr), 0);
}

TEST_F(Keyboard, TransfersAreTriedThreeTimesAHundredMillisecondsApart)
{
    SetDebug(1);
    const Bytes entries(528, 0);
    sim::failCall(sim::Call::SetFeature, 0, hid::kErrorGenFailure);
    EXPECT_EQ(SetKey(entries.data(), 528), 0);
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{20, 100, 100, 100}));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  CDrvVexaRGB::SendCommand err=31"));

    sim::clearFaults();
    sim::failCall(sim::Call::GetFeature, 0, hid::kErrorGenFailure);
    LibrarySeams::clear();
    EXPECT_EQ(SetKey(entries.data(), 528), 0);
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{20, 20, 100, 100, 100}));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  CDrvVexaRGB::GendCommand err=31"));
}

TEST_F(Keyboard, KeyboardThatGoesAwayIsClosedUntilTheNextInitDevice)
{
    SetDebug(1);
    sim::unplugDuring(sim::Call::SetFeature, 1);
    EXPECT_EQ(SetLED(1, 1, 1, 1, 0x0000FF), 0);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  CDrvVexaRGB::SendCommand err=1167"));
    sim::replug(kKeyboard);
    LibrarySeams::clear();
    EXPECT_EQ(SetLED(1, 1, 1, 1, 0x0000FF), 0) << "the handles stay closed";
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  CDrvVexaRGB::SendCommand err=6"));
    EXPECT_EQ(InitDevice(0), 1);
    EXPECT_EQ(SetLED(1, 1, 1, 1, 0x0000FF), 1);

    // Gone between two calls.
    sim::unplug(kKeyboard);
    const Bytes plane(126, 1);
    EXPECT_EQ(SetKeyColor(1, plane.data(), plane.data(), plane.data()), 0);
}

}  // namespace
}  // namespace keyboardtest
