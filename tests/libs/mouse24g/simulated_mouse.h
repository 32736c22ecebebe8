#pragma once
// The mouse library over a simulated wireless mouse (device 0 of the
// scenario), with the process's one device object reset around each test.
#include "libs/common/trace.h"
#include "libs/mouse24g/quarnel.h"

#include "hex_text.h"
#include "library_seams.h"
#include "platform/hid/hid_simulator.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace mousetest {

namespace hid = rvl::hid;
namespace sim = rvl::hid::sim;
using libtest::Bytes;
using libtest::fromHex;
using libtest::hex;
using libtest::LibrarySeams;

constexpr int kMouse = 0;
constexpr uint8_t kNoCode[4] = {0, 0, 0, 0};

// Messages posted to a registered receiver.
class Inbox {
public:
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };

    Inbox() : window_(hid::registerReceiver(&receive, this)) {}
    ~Inbox() { close(); }
    void close()
    {
        if (window_)
            hid::unregisterReceiver(window_);
        window_ = 0;
    }
    uintptr_t window() const { return window_; }

    std::vector<Message> messages()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }
    // Waits (at most 10 s) for the count of messages to reach n.
    bool waitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return messages_.size() >= n; });
    }

private:
    static void receive(void* context, uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        auto* inbox = static_cast<Inbox*>(context);
        {
            std::lock_guard<std::mutex> lock(inbox->mutex_);
            inbox->messages_.push_back({message, wParam, lParam});
        }
        inbox->arrived_.notify_all();
    }

    uintptr_t window_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Message> messages_;
};

class SimulatedMouse : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(sim::load(scenario()), 1);
        SetHardwareInfo(0x258A, 0x002E, 0x002F, 0x3050, kNoCode);
        LibrarySeams::clear();
    }
    void TearDown() override
    {
        UnInitDevice();
        SetDebug(0);
        sim::uninstall();
    }
    virtual std::string scenario() const { return R"({"hid":[{"model":"wireless-mouse"}]})"; }

    // Opens the mouse, waits for the notify thread to be under way (its
    // start line is not traced into a later test step) and forgets what the
    // lookup did.
    void open(uintptr_t window = 0)
    {
        ASSERT_EQ(InitDevice(window), 1);
        for (int i = 0; i < 10000 && LibrarySeams::otherPauses().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(LibrarySeams::otherPauses().empty()) << "the notify thread does not run";
        sim::clearRecords();
        LibrarySeams::clear();
    }

    // Reports of one call and report id that reached or left the mouse.
    static std::vector<sim::Record> reports(sim::Call call, uint8_t id)
    {
        std::vector<sim::Record> found;
        for (const sim::Record& record : sim::records())
            if (record.call == call && !record.bytes.empty() && record.bytes[0] == id)
                found.push_back(record);
        return found;
    }
    static std::vector<sim::Record> dataWrites() { return reports(sim::Call::SetFeature, 0x08); }
    static std::vector<sim::Record> commandWrites() { return reports(sim::Call::SetFeature, 0x05); }

    LibrarySeams seams_;
};

// The mouse under its second product id, and no mouse at all.
class MouseOfSecondProduct : public SimulatedMouse {
protected:
    std::string scenario() const override { return R"({"hid":[{"model":"wireless-mouse","product":"002f"}]})"; }
};

class NoMouse : public SimulatedMouse {
protected:
    std::string scenario() const override { return R"({"hid":[{"model":"rgb-keyboard"}]})"; }
};

inline void setColour(uint8_t colour[4], uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        colour[i] = uint8_t(value >> (8 * i));
}

// The record the program sends by default: active mode 2; record i has mode
// code i, parameters a 3, b 4, the eight colours below and as many of them
// in use as the mode shows; four DPI levels, the second current.
inline MouseConfig defaultConfig()
{
    MouseConfig config;
    std::memset(&config, 0, sizeof config);
    config.activeMode = 2;
    const uint32_t colours[8] = {0xFF0000, 0x00FF00, 0xFF0000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0xFFFFFF, 0x0080FF};
    const int counts[10] = {0, 1, 1, 7, 4, 5, 7, 2, 8, 9};
    for (int i = 0; i < kLedModeSlots; ++i) {
        LedModeRecord& record = config.ledModes[i];
        record.modeCode = i;
        record.parameterA = 3;
        record.parameterB = 4;
        for (int c = 0; c < kLedColours; ++c)
            setColour(record.colours[c], colours[c]);
        record.colourCount = counts[i];
    }
    config.currentLevel = 1;
    const int codes[4] = {11, 19, 39, 49};
    const uint32_t levelColours[4] = {0x0000FF, 0xFF0000, 0x00FF00, 0xFF00FF};
    for (int i = 0; i < 4; ++i) {
        config.dpiLevels[i].xCode = config.dpiLevels[i].yCode = codes[i];
        setColour(config.dpiLevels[i].colour, levelColours[i]);
    }
    config.levelCount = 4;
    config.reportRate = 0x500;
    return config;
}

// The block the default record makes of a block whose every byte is 0xEE.
inline std::string goldenDefaultBlock()
{
    return std::string("64ee6324f0")                          // 0..4: marker, kept, rate 3, levels, free levels
           + "0b132731" + std::string(24, '0')                // 5..20: four X codes
           + std::string(48, 'e')                             // 21..44: kept
           + "ff0000" "0000ff" "00ff00" "ff00ff" "000000" "00"  // 45..60: level colours 0..4, 5 starts
           + "02" "43" "00"                                   // 61..63: active code, mode 1
           + "40" "0000ff"                                    // 64..67: mode 2
           + "43" "07" "0000ff00ff000000ffff00ffffff0000ffffffffff"  // 68..90: mode 3, seven colours
           + "e3" "43"                                        // 91, 92: modes 4, 5
           + "4e" "0000ff00ff000000ffff00ffffff0000ffffffffff" + std::string(18, '0')  // 93..123: mode 6
           + "43" "0000ff00ff00"                              // 124..130: mode 7
           + "43" "43" "ee"                                   // 131..133: modes 8, 9; no mode 10
           + std::string(20, 'e')                             // 134..143: kept
           + "a5" "ec";                                       // 144, 145
}

}  // namespace mousetest
