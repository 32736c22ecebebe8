// Runs inside the guest: the device libraries, loaded as the program loads
// them, drive uhid devices through the port layer's hidraw backend.
#include "guest_wait.h"
#include "uhid_device.h"

#include "platform/hid/hid_port.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#if defined(RAVELIN_GUEST_QUARNEL) || defined(RAVELIN_GUEST_SELVIK)
namespace hidkernel {
namespace {

namespace hid = rvl::hid;
namespace models = rvl::hid::models;

// One library, loaded local as the program loads it, so that the two never
// bind to each other's names.
class Library {
public:
    // RTLD_NOW resolves the library's functions at load time, so a missing one fails here and not
    // in the middle of a test. After a failed load the handle stays null and entry returns null
    // for each name.
    explicit Library(const char* file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(handle_, nullptr) << dlerror();
    }
    // Pointers obtained from entry are invalid from here on, so the object must outlive their use.
    ~Library()
    {
        if (handle_)
            dlclose(handle_);
    }
    // F is a plain function type such as int(int). Nothing compares it with the real function, so
    // it has to match the library's signature exactly; tests check the pointer before calling.
    template <typename F>
    F* entry(const char* name)
    {
        void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F*>(symbol);
    }

private:
    void* handle_;
};

#ifdef RAVELIN_GUEST_QUARNEL
// The list is filled while the test polls it from its own thread, hence the mutex around each
// access.
struct Notices {
    std::mutex mutex;
    std::vector<std::pair<uint32_t, uintptr_t>> received;
};

void receive(void* context, uint32_t message, uintptr_t wParam, intptr_t)
{
    auto* notices = static_cast<Notices*>(context);
    std::lock_guard<std::mutex> lock(notices->mutex);
    notices->received.push_back({message, wParam});
}

// Writes in the machine's byte order and does not check the range. The highest offset used is 656,
// whose 4 bytes end exactly at the block's 660.
void put32(Bytes* record, size_t offset, int32_t value)
{
    std::memcpy(record->data() + offset, &value, 4);
}

TEST(KernelLibrariesTest, WirelessMouseProfileNotifyAndUnplug)
{
    UhidDevice mouse("wireless mouse", models::kMouseVendorId, models::kMouseProductId,
                     models::mouseVendorDescriptor(), "usb-0000:00:14.0-2/input1", models::Model::Mouse);
    ASSERT_TRUE(eventually([] { return plugged(models::kMouseVendorId, 3); }));
    // The profile as the mouse holds it before: every byte its own value.
    Bytes stored(511);
    // Multiplying by 3 modulo 256 repeats only after 256 steps, so the 146 bytes compared below
    // all differ.
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = uint8_t(i * 3 + 7);
    mouse.with([&](models::ModelDevice& device) { device.memory[0x11] = stored; });

    Library quarnel(RAVELIN_GUEST_QUARNEL);
    auto setHardwareInfo = quarnel.entry<void(uint16_t, uint16_t, uint16_t, uint32_t, const uint8_t*)>("SetHardwareInfo");
    auto initDevice = quarnel.entry<int(uintptr_t)>("InitDevice");
    auto unInitDevice = quarnel.entry<int()>("UnInitDevice");
    auto setConfig = quarnel.entry<int(const void*)>("SetConfig");
    auto getPower = quarnel.entry<int(int*, int*)>("GetPower");
    ASSERT_TRUE(setHardwareInfo && initDevice && unInitDevice && setConfig && getPower);

    Notices notices;
    // The handle must exist before InitDevice, which takes it as the target for notifications.
    const hid::WindowHandle window = hid::registerReceiver(&receive, &notices);
    setHardwareInfo(0x258A, 0x002E, 0x002F, 0x3050, nullptr);
    ASSERT_EQ(initDevice(window), 1) << "command and data collections found by their lengths";

    // Values that differ from the expected answers, so an output the library leaves untouched is
    // noticed.
    int level = -1, flag = -1;
    ASSERT_EQ(getPower(&level, &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(level, 100);

    // Eight DPI levels, current level 3, report rate 1000 Hz, no active LED
    // mode: the block keeps every byte but the ones the levels set.
    Bytes config(660, 0);
    put32(&config, 0, 10);  // active mode index outside 0..9
    put32(&config, 524, 3);
    // Ten entries of 12 bytes run from 528 to 647, just up to the level count at 648. Entry 2 has
    // 0x12 at 552 and the colour 0x00322212 at 560. Entries 8 and 9 are filled as well, to show
    // that levels beyond the count of 8 are not sent.
    for (int j = 0; j < 10; ++j) {
        put32(&config, 528 + 12 * size_t(j), 0x10 + j);
        put32(&config, 532 + 12 * size_t(j), 0x40 + j);
        put32(&config, 536 + 12 * size_t(j), int32_t(0x00302010 + 0x010101 * j));
    }
    put32(&config, 648, 8);
    put32(&config, 656, 0x1000);
    ASSERT_EQ(setConfig(config.data()), 1);

    // Starts as a copy of the old profile, so any byte not set below must come through unchanged.
    Bytes expected = stored;
    expected[0] = 0x64;
    // stored[2] is 2 * 3 + 7 = 0x0D, which has no bits in 0x70, so the expected byte is 4.
    expected[2] = uint8_t((stored[2] & 0x70) | 4);
    expected[3] = 0x48;
    expected[4] = 0x00;
    // All 16 slots are rewritten: the eight levels, then zeros in place of the old contents.
    for (int j = 0; j < 16; ++j)
        expected[5 + size_t(j)] = j < 8 ? uint8_t(0x10 + j) : 0;
    // Colours are stored low byte first: 0x00322212 of level 2 becomes 0x12, 0x22, 0x32 at offsets
    // 51 to 53.
    for (int j = 0; j < 8; ++j) {
        expected[45 + 3 * size_t(j)] = uint8_t(0x10 + j);
        expected[46 + 3 * size_t(j)] = uint8_t(0x20 + j);
        expected[47 + 3 * size_t(j)] = uint8_t(0x30 + j);
    }
    Bytes written;
    mouse.with([&](models::ModelDevice& device) { written = device.memory[0x11]; });
    ASSERT_EQ(written.size(), 511u);
    // Only the first 146 bytes are compared, the length 0x92 that the report header below
    // announces.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 146), Bytes(expected.begin(), expected.begin() + 146));
    const auto reports = mouse.written();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().size(), 520u);
    EXPECT_EQ(Bytes(reports.back().begin(), reports.back().begin() + 4), (Bytes{0x08, 0x11, 0x00, 0x92}));

    // A notify report reaches the window the library was given.
    ASSERT_TRUE(mouse.input({0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
    // The notification arrives some time after the report was sent, so the list is polled, with
    // the lock held for each look only.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(notices.mutex);
        return !notices.received.empty();
    }));
    {
        std::lock_guard<std::mutex> lock(notices.mutex);
        EXPECT_EQ(notices.received[0].first, 0x7EBu);
        // Bytes 1, 2, 4 and 5 of the report, lowest first: 0x11, 0x22, 0x44, 0x55. Byte 3, 0x33,
        // is not part of it.
        EXPECT_EQ(notices.received[0].second, 0x55442211u);
    }

    // Pulled out while the library waits for an answer: the call fails, the
    // notify thread ends, and the library lets go.
    mouse.unplugOnNextRead();
    EXPECT_EQ(getPower(&level, &flag), 0);
    // The two functions signal failure differently, 0 above and -1 here, while shutting down still
    // succeeds without the device.
    EXPECT_EQ(setConfig(config.data()), -1);
    EXPECT_EQ(unInitDevice(), 1);
    // Comes after UnInitDevice, when the library is done with the window, and before notices goes
    // out of scope.
    hid::unregisterReceiver(window);
}
#endif

#ifdef RAVELIN_GUEST_SELVIK
TEST(KernelLibrariesTest, RgbKeyboardLightingMode)
{
    UhidDevice keyboard("rgb keyboard", models::kKeyboardVendorId, models::kKeyboardProductId,
                        models::keyboardVendorDescriptor(), "usb-0000:00:14.0-3/input1", models::Model::Keyboard);
    ASSERT_TRUE(eventually([] { return plugged(models::kKeyboardVendorId, 2); }));
    Library selvik(RAVELIN_GUEST_SELVIK);
    auto setHardwareInfo = selvik.entry<void(uint16_t, uint16_t)>("SetHardwareInfo");
    auto initDevice = selvik.entry<int(int)>("InitDevice");
    auto unInitDevice = selvik.entry<void()>("UnInitDevice");
    auto setLed = selvik.entry<int(int, int, int, unsigned, uint32_t)>("SetLED");
    ASSERT_TRUE(setHardwareInfo && initDevice && unInitDevice && setLed);
    // The ids are set before InitDevice, which has to find the keyboard.
    setHardwareInfo(0x05AC, 0x024F);
    ASSERT_EQ(initDevice(0), 1);
    ASSERT_EQ(setLed(3, 1, 2, 1, 0x123456), 1);
    Bytes profile, table;
    // Both blocks are copied out in one go, so the checks below work on copies and not on the
    // device's memory.
    keyboard.with([&](models::ModelDevice& device) {
        profile = device.memory[0xB6];
        table = device.memory[0xB8];
    });
    // The sizes are asserted first, which keeps the fixed offsets below within range.
    ASSERT_EQ(profile.size(), 1024u);
    ASSERT_EQ(table.size(), 1024u);
    EXPECT_EQ(profile[13], 3);
    EXPECT_EQ(profile[34], 7);
    EXPECT_EQ(profile[35], 0x21);
    // The colour 0x123456 is stored low byte first, as in the mouse's profile.
    EXPECT_EQ(Bytes(table.begin() + 63, table.begin() + 66), (Bytes{0x56, 0x34, 0x12}));
    unInitDevice();
}
#endif

}  // namespace
}  // namespace hidkernel
#endif
