#pragma once
// The keyboard library over a simulated RGB keyboard (device 0 of the
// scenario), with the process's one device object reset around each test.
#include "libs/common/trace.h"
#include "libs/rgbkeyboard/selvik.h"

#include "hex_text.h"
#include "library_seams.h"
#include "platform/hid/hid_simulator.h"

namespace keyboardtest {

namespace hid = rvl::hid;
namespace sim = rvl::hid::sim;
using libtest::Bytes;
using libtest::hex;
using libtest::LibrarySeams;

constexpr int kKeyboard = 0;
constexpr int kProfileArea = 0xB6, kRgbTabArea = 0xB8, kLedLowArea = 0xBC, kLedHighArea = 0xC0, kKeyArea = 0xD4;

class SimulatedKeyboard : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sim::load(R"({"hid":[{"model":"rgb-keyboard"}]})"), 1);
        SetHardwareInfo(0x05AC, 0x024F);
        ASSERT_EQ(InitDevice(0), 1);
        sim::clearRecords();
        LibrarySeams::clear();
    }
    void TearDown() override
    {
        UnInitDevice();
        SetDebug(0);
        sim::uninstall();
    }

    // Bulk reports written to the keyboard (report 6), as sent.
    static std::vector<Bytes> bulkWrites()
    {
        std::vector<Bytes> found;
        for (const sim::Record& record : sim::records())
            if (record.call == sim::Call::SetFeature && record.error == 0 && !record.bytes.empty() &&
                record.bytes[0] == 0x06)
                found.push_back(record.bytes);
        return found;
    }
    // The command reports (report 5), as sent.
    static std::vector<std::string> commands()
    {
        std::vector<std::string> found;
        for (const sim::Record& record : sim::records())
            if (record.call == sim::Call::SetFeature && !record.bytes.empty() && record.bytes[0] == 0x05)
                found.push_back(hex(record.bytes));
        return found;
    }

    LibrarySeams seams_;
};

}  // namespace keyboardtest
