// Runs inside the guest: the HID port layer's hidraw backend against devices
// of the real Linux HID stack (uhid, hid-generic, hidraw).
#include "guest_wait.h"
#include "uhid_device.h"

#include "platform/hid/hid_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>


namespace hidkernel {
namespace {

namespace hid = rvl::hid;
namespace models = rvl::hid::models;

// These strings name the port a device sits on. Plugging in again with the same one must give the
// same paths, which the unplug test relies on.
constexpr const char* kMousePhys = "usb-0000:00:14.0-2/input1";
constexpr const char* kKeyboardPhys = "usb-0000:00:14.0-3/input1";
// The interface class GUID of HID devices on Windows, which ends each path checked below.
const std::string kGuid = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Two collections with an input report each, to show reads keep to theirs.
const Bytes kTwoInputs = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0x75, 0x08, 0x95,
                          0x03, 0x81, 0x02, 0xC0, 0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x02, 0x09,
                          0x01, 0x75, 0x08, 0x95, 0x05, 0x81, 0x02, 0xC0};

// Enumerates anew on each call, so it can be polled while devices come and go.
std::vector<hid::InterfaceInfo> withVendor(uint16_t vendorId)
{
    std::vector<hid::InterfaceInfo> found;
    for (const hid::InterfaceInfo& info : hid::enumerate())
        if (info.vendorId == vendorId)
            found.push_back(info);
    return found;
}

// Collections are numbered from 1 here; an empty string means that none matches.
std::string pathOf(uint16_t vendorId, int collection)
{
    for (const hid::InterfaceInfo& info : withVendor(vendorId))
        if (info.collection == collection)
            return info.path;
    return "";
}

// Held by pointer so that a test can pull the mouse out with reset and plug in another. The checks
// are EXPECT because gtest's ASSERT macros need a function returning void.
std::unique_ptr<UhidDevice> plugMouse()
{
    auto mouse = std::make_unique<UhidDevice>("wireless mouse", models::kMouseVendorId, models::kMouseProductId,
                                              models::mouseVendorDescriptor(), kMousePhys, models::Model::Mouse);
    EXPECT_TRUE(mouse->created()) << "no /dev/uhid";
    EXPECT_TRUE(eventually([] { return plugged(models::kMouseVendorId, 3); }));
    return mouse;
}

// Feature calls want the full report length of the collection, id byte included, so short commands
// are filled up with zeros.
Bytes padded(std::initializer_list<uint8_t> head, size_t length)
{
    Bytes bytes(head);
    bytes.resize(length, 0);
    return bytes;
}

TEST(KernelHidTest, EnumeratesTheCollectionsOfHidrawNodes)
{
    auto mouse = plugMouse();
    UhidDevice keyboard("rgb keyboard", models::kKeyboardVendorId, models::kKeyboardProductId,
                        models::keyboardVendorDescriptor(), kKeyboardPhys, models::Model::Keyboard);
    // Listing alone is enough here, since no reports are sent to or from the keyboard.
    ASSERT_TRUE(eventually([] { return withVendor(models::kKeyboardVendorId).size() == 2; }));
    // Lengths include the id byte: 520 stands for 519 bytes of data behind report id 8.
    const struct {
        uint16_t vendorId;
        int collection;
        std::string prefix;
        uint16_t input, feature;
    } cases[] = {
        {models::kMouseVendorId, 1, R"(\\?\hid#vid_258a&pid_002e&col01#7&)", 0, 8},
        {models::kMouseVendorId, 2, R"(\\?\hid#vid_258a&pid_002e&col02#7&)", 0, 520},
        {models::kMouseVendorId, 3, R"(\\?\hid#vid_258a&pid_002e&col03#7&)", 8, 0},
        {models::kKeyboardVendorId, 1, R"(\\?\hid#vid_05ac&pid_024f&col01#7&)", 0, 1032},
        {models::kKeyboardVendorId, 2, R"(\\?\hid#vid_05ac&pid_024f&col02#7&)", 0, 6},
    };
    for (const auto& c : cases) {
        // Without this flag a missing collection would go unnoticed, because the checks in the
        // loop would just not run.
        bool seen = false;
        for (const hid::InterfaceInfo& info : withVendor(c.vendorId)) {
            if (info.collection != c.collection)
                continue;
            seen = true;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The part of the path between the prefix and the GUID is left unchecked.
            EXPECT_EQ(info.path.rfind(c.prefix, 0), 0u) << info.path;
            EXPECT_EQ(info.path.substr(info.path.size() - kGuid.size()), kGuid) << info.path;
            EXPECT_EQ(info.interfaceNumber, -1) << "uhid devices sit on no USB interface";
            EXPECT_EQ(info.usagePage, 0xFF00);
            EXPECT_EQ(info.usage, 1);
            EXPECT_EQ(info.inputReportLength, c.input) << info.path;
            EXPECT_EQ(info.featureReportLength, c.feature) << info.path;
            EXPECT_EQ(info.outputReportLength, 0);
        }
        EXPECT_TRUE(seen) << c.prefix;
    }
}

TEST(KernelHidTest, FeatureReportsCrossByteForByte)
{
    auto mouse = plugMouse();
    hid::Device* command = hid::open(pathOf(models::kMouseVendorId, 1), 0);
    hid::Device* data = hid::open(pathOf(models::kMouseVendorId, 2), 0);
    ASSERT_TRUE(command && data) << hid::lastError();

    // 0x92 is 146, the number of data bytes that follow the 8-byte header. The XOR gives each of
    // them a different value, so a lost or shifted byte shows up.
    Bytes profile = padded({0x08, 0x11, 0x00, 0x92}, 520);
    for (size_t i = 0; i < 146; ++i)
        profile[8 + i] = uint8_t(0xA0 ^ i);
    ASSERT_TRUE(hid::setFeature(data, profile.data(), profile.size())) << hid::lastError();
    // One call must reach the device as exactly one report, with its id byte in front.
    ASSERT_EQ(mouse->written().size(), 1u);
    EXPECT_EQ(mouse->written()[0], profile);

    // Reading takes two steps across two collections: report 5 on the command collection names
    // block 0x11, then report 8 is fetched from the data collection. The fetch must come second,
    // as it carries no block number itself.
    const Bytes read = padded({0x05, 0x11}, 8);
    ASSERT_TRUE(hid::setFeature(command, read.data(), read.size()));
    Bytes answer = padded({0x08}, 520);
    ASSERT_TRUE(hid::getFeature(data, answer.data(), answer.size())) << hid::lastError();
    // Compares the 511 bytes from offset 8 to 518, leaving out the header and the last byte of the
    // report.
    EXPECT_EQ(Bytes(answer.begin() + 8, answer.begin() + 519), Bytes(profile.begin() + 8, profile.begin() + 519));

    // The same command report asks for the state, but this answer comes back through the command
    // collection.
    const Bytes online = padded({0x05, 0x80}, 8);
    ASSERT_TRUE(hid::setFeature(command, online.data(), online.size()));
    Bytes state = padded({0x05}, 8);
    ASSERT_TRUE(hid::getFeature(command, state.data(), state.size()));
    EXPECT_EQ(state, padded({0x05, 0x80, 0x01, 0x01}, 8));

    // The layer's own checks hold on hidraw too.
    EXPECT_FALSE(hid::getFeature(data, answer.data(), 519));
    // The buffer was one byte short of the collection's 520.
    EXPECT_EQ(hid::lastError(), hid::kErrorInvalidParameter);
    EXPECT_FALSE(hid::setFeature(command, profile.data(), 8)) << "report 8 is not the command collection's";
    EXPECT_EQ(hid::lastError(), hid::kErrorInvalidParameter);
    hid::close(command);
    hid::close(data);
}

TEST(KernelHidTest, ReadsKeepToTheirCollectionAndAWakeEndsThem)
{
    UhidDevice device("two inputs", 0x1209, 0x0001, kTwoInputs, "usb-0000:00:14.0-5/input0", models::Model::Plain);
    ASSERT_TRUE(eventually([] { return plugged(0x1209, 2); }));
    // Opened before any report is sent, because hidraw queues a report only for files that are
    // open when it arrives.
    hid::Device* second = hid::open(pathOf(0x1209, 2), hid::kGenericRead);
    ASSERT_TRUE(second) << hid::lastError();
    // Report 1 goes first on purpose: a read that did not filter by collection would return its 4
    // bytes instead of the 6 of report 2.
    ASSERT_TRUE(device.input({0x01, 0x11, 0x12, 0x13}));
    ASSERT_TRUE(device.input({0x02, 0x21, 0x22, 0x23, 0x24, 0x25}));
    uint8_t buffer[6] = {};
    ASSERT_EQ(hid::readInput(second, buffer, sizeof buffer, 2000), 6) << hid::lastError();
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{0x02, 0x21, 0x22, 0x23, 0x24, 0x25}));
    // With a timeout of 0 the read only polls. Finding nothing shows that report 1 was not left
    // over for this handle.
    EXPECT_EQ(hid::readInput(second, buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(hid::lastError(), hid::kErrorTimeout);

    // Starting values that differ from the expected results, so a read that never stored anything
    // fails the checks.
    int count = 99;
    uint32_t error = 0;
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point ended;
    std::thread reader([&] {
        count = hid::readInput(second, buffer, sizeof buffer, -1);
        // Taken on the reading thread right after the call, before another call can replace it.
        error = hid::lastError();
        ended = std::chrono::steady_clock::now();
        done = true;
    });
    // Long enough for the read to be blocking; it must not have ended by itself, since -1 sets no
    // time limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(done);
    const auto woken = std::chrono::steady_clock::now();
    hid::wake(second);
    reader.join();
    // An aborted read returns 0 just like a timed-out one, so only the error code tells them
    // apart. The variables are plain and may be read here because the join comes first.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(error, hid::kErrorOperationAborted);
    // The delay is printed, not checked, as it depends on the load of the machine.
    std::printf("wake to read's end: %lld us\n",
                (long long)std::chrono::duration_cast<std::chrono::microseconds>(ended - woken).count());
    hid::close(second);
}

TEST(KernelHidTest, UnplugDuringATransferAndDuringARead)
{
    auto mouse = plugMouse();
    // Kept as text, because the path can no longer be looked up once the device is gone.
    const std::string dataPath = pathOf(models::kMouseVendorId, 2);
    hid::Device* data = hid::open(dataPath, 0);
    hid::Device* notify = hid::open(pathOf(models::kMouseVendorId, 3), 0x12019F);
    ASSERT_TRUE(data && notify) << hid::lastError();
    std::atomic<bool> readEnded{false};
    int count = 99;
    uint32_t readError = 0;
    std::thread reader([&] {
        uint8_t buffer[8];
        count = hid::readInput(notify, buffer, sizeof buffer, -1);
        readError = hid::lastError();
        readEnded = true;
    });

    // Armed only now, after opening, so that the feature request below is what triggers the
    // unplug.
    mouse->unplugOnNextRead();
    Bytes answer = padded({0x08}, 520);
    EXPECT_FALSE(hid::getFeature(data, answer.data(), answer.size()));
    EXPECT_EQ(hid::lastError(), hid::kErrorDeviceNotConnected);
    // The first call lost the device halfway; this one starts with it already gone and must report
    // the same error.
    EXPECT_FALSE(hid::getFeature(data, answer.data(), answer.size()));
    EXPECT_EQ(hid::lastError(), hid::kErrorDeviceNotConnected);
    // Nobody calls wake here: the unplug itself has to end the blocked read on the other
    // collection.
    EXPECT_TRUE(eventually([&] { return readEnded.load(); }));
    reader.join();
    // A lost device gives -1, unlike the 0 of a timeout or a wake.
    EXPECT_EQ(count, -1);
    EXPECT_EQ(readError, hid::kErrorDeviceNotConnected);
    EXPECT_TRUE(eventually([] { return withVendor(models::kMouseVendorId).empty(); }));
    EXPECT_EQ(hid::open(dataPath, 0), nullptr);

    // Plugged in again on the same port: the same paths, old handles dead.
    mouse.reset();
    auto again = plugMouse();
    EXPECT_EQ(pathOf(models::kMouseVendorId, 2), dataPath);
    // The old handle must not attach itself to the new device, although both have the same path.
    EXPECT_FALSE(hid::getFeature(data, answer.data(), answer.size()));
    EXPECT_EQ(hid::lastError(), hid::kErrorDeviceNotConnected);
    // Handles of a vanished device still belong to the test and have to be closed.
    hid::close(data);
    hid::close(notify);
}

}  // namespace
}  // namespace hidkernel
