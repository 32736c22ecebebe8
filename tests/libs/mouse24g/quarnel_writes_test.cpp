// Key matrix, macros and the LED test of the mouse library against a
// simulated wireless mouse.
#include "simulated_mouse.h"

namespace mousetest {
namespace {

using Mouse = SimulatedMouse;

// Ten macros, macro n filled with n and its 510th byte 0xA0 + n.
Bytes macros()
{
    Bytes bytes(kMacroCount * kMacroSize);
    for (int n = 1; n <= kMacroCount; ++n) {
        std::fill(bytes.begin() + (n - 1) * kMacroSize, bytes.begin() + n * kMacroSize, uint8_t(n));
        bytes[size_t(n * kMacroSize - 1)] = uint8_t(0xA0 + n);
    }
    return bytes;
}

TEST_F(Mouse, KeyMatrixWritesItsMacrosFirstAndMediaKeysInMaskForm)
{
    open();
    SetDebug(1);
    LibrarySeams::clear();
    int32_t matrix[132] = {0x2222, 0x0370, 0x0B70, 0x0111, 0x00030221};
    matrix[19] = 0x0A70;
    matrix[20] = 0x0570;  // past the twentieth entry: neither sent nor its macro written
    const Bytes buffers = macros();
    EXPECT_EQ(SetKeyMatrix(matrix, buffers.data()), 0);

    EXPECT_EQ(matrix[0], 0x822) << "the caller's matrix is rewritten in place";
    ASSERT_EQ(dataWrites().size(), 3u);
    const Bytes macro3 = dataWrites()[0].bytes;
    EXPECT_EQ(hex(macro3, 0, 9), "083002000000000003");
    EXPECT_EQ(Bytes(macro3.begin() + 9, macro3.begin() + 519), Bytes(buffers.begin() + 2 * 510, buffers.begin() + 3 * 510));
    EXPECT_EQ(hex(dataWrites()[1].bytes, 0, 9), "08300200000000000a");
    const Bytes sent = dataWrites()[2].bytes;
    EXPECT_EQ(hex(sent, 0, 8), "0812005000000000");
    EXPECT_EQ(hex(sent, 8, 20), "22080000" "70030000" "700b0000" "11010000" "21020300");
    EXPECT_EQ(hex(sent, 8 + 76, 4), "700a0000");
    EXPECT_EQ(hex(sent, 88, 9), "a50000000000000000") << "the end marker right behind the matrix, at report offset 88";
    EXPECT_EQ(hex(sim::memory(kMouse, 0x3003), 0, 4), "03030303");
    EXPECT_EQ(int(sim::memory(kMouse, 0x300A)[509]), 0xAA);
    EXPECT_EQ(LibrarySeams::pauses(), (std::vector<unsigned>{50, 50, 50}));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  Wrong macro buffer id, 11"));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  pMatrix[0] = 0x00000822"));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SetMatrix[Pro1]:"));
}

TEST_F(Mouse, KeyMatrixThatWritesNothing)
{
    open();
    const Bytes buffers = macros();
    int32_t unknownMedia[20] = {0x2222, 0x0170, 0x2922};
    EXPECT_EQ(SetKeyMatrix(unknownMedia, buffers.data()), 0);
    EXPECT_EQ(unknownMedia[0], 0x822);
    int32_t matrix[20] = {0x0170};
    EXPECT_EQ(SetKeyMatrix(nullptr, buffers.data()), 0);
    EXPECT_EQ(SetKeyMatrix(matrix, nullptr), 0);
    EXPECT_TRUE(sim::records().empty());
}

TEST_F(Mouse, KeyMatrixWriteFailures)
{
    open();
    const Bytes buffers = macros();
    const struct {
        const char* name;
        int nth;         // data write that fails
        size_t written;  // data writes that reached the mouse
        const char* line;
    } cases[] = {
        {"the macro", 1, 0, "QZDLL  SetMacro, err=0x1f"},
        {"the matrix", 2, 1, "QZDLL  SetMatrix, err=0x1f"},
    };
    SetDebug(1);
    for (const auto& c : cases) {
        sim::clearRecords();
        sim::clearFaults();
        LibrarySeams::clear();
        // Every try of that write fails: the nth from now, and the two after.
        for (int i = 0; i < 3; ++i)
            sim::failCall(sim::Call::SetFeature, c.nth, hid::kErrorGenFailure);
        int32_t matrix[20] = {0x0170, 0x0111};
        EXPECT_EQ(SetKeyMatrix(matrix, buffers.data()), -1) << c.name;
        size_t reached = 0;
        for (const sim::Record& record : dataWrites())
            reached += record.error == 0;
        EXPECT_EQ(reached, c.written) << c.name;
        EXPECT_TRUE(LibrarySeams::hasLine(c.line)) << c.name;
    }
}

TEST_F(Mouse, TestLedShowsOneColour)
{
    open();
    sim::setMemory(kMouse, 0x11, Bytes(146, 0xEE));
    EXPECT_TRUE(TestLED(3));
    const Bytes block = sim::memory(kMouse, 0x11);
    EXPECT_EQ(hex(block, 0, 1), "64");
    // Mode 2 at 0x3D, 0x3E and 0x3F kept, mode parameter 4 at 0x40, the colour.
    EXPECT_EQ(hex(block, 0x3D, 8), "02" "ee" "ee" "4e" "0000ff" "ee");

    sim::clearRecords();
    for (int colour : {5, -1, INT32_MAX})
        EXPECT_FALSE(TestLED(colour)) << colour;
    EXPECT_TRUE(dataWrites().empty());

    EXPECT_TRUE(ResetLED(0x107));
    const Bytes reset = sim::memory(kMouse, 0x11);
    EXPECT_EQ(hex(reset, 0x3D, 7), "07" "ee" "ee" "4e" "ff0000") << "only the mode's low byte";
}

TEST_F(MouseOfSecondProduct, TestLedUsesTheSecondProfile)
{
    open();
    EXPECT_TRUE(TestLED(4));
    EXPECT_EQ(hex(sim::memory(kMouse, 0x21), 0x41, 3), "ffffff");
    EXPECT_TRUE(sim::memory(kMouse, 0x11).empty() || hex(sim::memory(kMouse, 0x11), 0x41, 3) != "ffffff");
}

TEST_F(Mouse, TestLedFindsAMouseThatCameBackAndTriesAgain)
{
    open();
    SetDebug(1);
    LibrarySeams::clear();
    // The profile write unplugs the mouse; it is back when the library
    // pauses after noting it gone.
    sim::unplugDuring(sim::Call::SetFeature, 2);
    bool failed = false, back = false;
    LibrarySeams::onPause([&](unsigned ms) {
        failed = failed || ms == 200;
        if (ms == 50 && failed && !back) {
            sim::replug(kMouse);
            back = true;
        }
    });
    EXPECT_TRUE(TestLED(2));
    EXPECT_TRUE(back);
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  SendData err=1167"));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  TestLED try again"));
    EXPECT_TRUE(LibrarySeams::hasLine("QZDLL  TestLED OK"));
    EXPECT_EQ(hex(sim::memory(kMouse, 0x11), 0x41, 3), "00ff00");
}

TEST_F(Mouse, TestLedGivesUpOnAMouseThatStaysAway)
{
    open();
    sim::unplugDuring(sim::Call::SetFeature, 2);
    EXPECT_FALSE(TestLED(2));
    // The write's three tries, the pause after them, ten lookups 200 ms apart.
    std::vector<unsigned> expected = {50, 30, 200, 200, 200, 50};
    expected.insert(expected.end(), 9, 200);
    EXPECT_EQ(LibrarySeams::pauses(), expected);
}

}  // namespace
}  // namespace mousetest
