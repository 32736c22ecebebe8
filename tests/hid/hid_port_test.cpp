// The layer's own rules over the simulated devices: what enumerate() lists,
// the checks every backend gets for free, and reads that another thread ends.
#include "sim_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace hidtest {
namespace {

using Port = SimulatedDevices;

std::string line(const hid::InterfaceInfo& i)
{
    char text[64];
    std::snprintf(text, sizeof text, " mi%d col%d %04x/%x %u/%u/%u", i.interfaceNumber, i.collection, i.usagePage,
                  i.usage, i.inputReportLength, i.outputReportLength, i.featureReportLength);
    return i.path.substr(0, i.path.find('#', 8)) + text;
}

TEST_F(Port, EnumerateListsEveryCollectionInTheWindowsForm)
{
    std::vector<std::string> lines;
    for (const hid::InterfaceInfo& info : hid::enumerate()) {
        lines.push_back(line(info));
        EXPECT_EQ(info.path.substr(info.path.size() - 39), "#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    }
    const std::vector<std::string> expected = {
        R"(\\?\hid#vid_258a&pid_002e&mi_00 mi0 col0 0001/2 5/0/0)",
        R"(\\?\hid#vid_258a&pid_002e&mi_01&col01 mi1 col1 ff00/1 0/0/8)",
        R"(\\?\hid#vid_258a&pid_002e&mi_01&col02 mi1 col2 ff00/1 0/0/520)",
        R"(\\?\hid#vid_258a&pid_002e&mi_01&col03 mi1 col3 ff00/1 8/0/0)",
        R"(\\?\hid#vid_05ac&pid_024f&mi_00 mi0 col0 0001/6 9/2/0)",
        R"(\\?\hid#vid_05ac&pid_024f&mi_01&col01 mi1 col1 ff00/1 0/0/1032)",
        R"(\\?\hid#vid_05ac&pid_024f&mi_01&col02 mi1 col2 ff00/1 0/0/6)",
        R"(\\?\hid#vid_1234&pid_5678 mi-1 col0 ff00/1 4/3/5)",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(pathWith("vid_1234"), R"(\\?\hid#vid_1234&pid_5678#8&abc&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})");
}

TEST_F(Port, ChecksBeforeAReportReachesTheDevice)
{
    hid::Device* plain = openWith("vid_1234");
    hid::Device* reader = openWith("vid_1234", hid::kGenericRead | hid::kGenericWrite);
    ASSERT_TRUE(plain && reader);
    uint8_t buffer[16] = {2};
    const struct {
        const char* name;
        bool (*call)(hid::Device*, hid::Device*, uint8_t*);
        uint32_t error;
    } cases[] = {
        {"null handle", [](hid::Device*, hid::Device*, uint8_t* b) { return hid::setFeature(nullptr, b, 5); }, 6},
        {"closed handle",
         [](hid::Device*, hid::Device*, uint8_t* b) {
             hid::Device* d = hid::open(pathWith("vid_1234"), 0);
             hid::close(d);
             return hid::getFeature(d, b, 5);
         },
         6},
        {"feature buffer shorter than the report",
         [](hid::Device* p, hid::Device*, uint8_t* b) { return hid::setFeature(p, b, 4); }, 87},
        {"get feature into a short buffer",
         [](hid::Device* p, hid::Device*, uint8_t* b) { return hid::getFeature(p, b, 4); }, 87},
        {"null buffer", [](hid::Device* p, hid::Device*, uint8_t*) { return hid::setFeature(p, nullptr, 5); }, 87},
        {"report id the collection lacks",
         [](hid::Device* p, hid::Device*, uint8_t* b) {
             b[0] = 3;
             const bool ok = hid::setFeature(p, b, 5);
             b[0] = 2;
             return ok;
         },
         87},
        {"output without write access",
         [](hid::Device* p, hid::Device*, uint8_t* b) { return hid::writeOutput(p, b, 3); }, 5},
        {"short output", [](hid::Device*, hid::Device* r, uint8_t* b) { return hid::writeOutput(r, b, 2); }, 87},
        {"read without read access",
         [](hid::Device* p, hid::Device*, uint8_t* b) { return hid::readInput(p, b, 4, 0) >= 0; }, 5},
        {"read into a short buffer",
         [](hid::Device*, hid::Device* r, uint8_t* b) { return hid::readInput(r, b, 3, 0) >= 0; }, 87},
        {"unknown path", [](hid::Device*, hid::Device*, uint8_t*) { return hid::open("\\\\?\\hid#none", 0) != nullptr; },
         2},
        {"path that differs in case",
         [](hid::Device*, hid::Device*, uint8_t*) {
             std::string path = pathWith("vid_1234");
             path[4] = 'H';
             return hid::open(path, 0) != nullptr;
         },
         2},
    };
    for (const auto& c : cases) {
        sim::clearRecords();
        hid::setLastError(0);
        EXPECT_FALSE(c.call(plain, reader, buffer)) << c.name;
        EXPECT_EQ(hid::lastError(), c.error) << c.name;
        EXPECT_TRUE(sim::records().empty()) << c.name << ": reached the device";
    }
    // The error belongs to the thread that failed.
    std::thread([] { EXPECT_EQ(hid::lastError(), 0u); }).join();
}

TEST_F(Port, LongerBuffersAreCutToTheReportLength)
{
    hid::Device* command = openWith("pid_024f&mi_01&col02");
    ASSERT_TRUE(command);
    const uint8_t report[9] = {0x05, 0x01, 0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0};
    ASSERT_TRUE(hid::setFeature(command, report, sizeof report));
    ASSERT_EQ(sim::records().size(), 1u);
    EXPECT_EQ(sim::records()[0].bytes, (Bytes{0x05, 0x01, 0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_EQ(sim::memory(kKeyboard, 1), (Bytes{0xA1, 0xB2, 0xC3, 0xD4}));

    uint8_t answer[12];
    std::fill(std::begin(answer), std::end(answer), 0xEE);
    answer[0] = 0x05;
    ASSERT_TRUE(hid::getFeature(command, answer, sizeof answer));
    EXPECT_EQ(answer[6], 0xEE) << "bytes past the report are left alone";

    hid::InterfaceInfo info;
    ASSERT_TRUE(hid::capabilities(command, &info));
    EXPECT_EQ(info.featureReportLength, 6);
    EXPECT_EQ(info.path, pathWith("pid_024f&mi_01&col02"));
}

TEST_F(Port, InputReportsReachTheirCollectionsReaders)
{
    hid::Device* notify = openWith("pid_002e&mi_01&col03", hid::kGenericRead);
    hid::Device* second = openWith("pid_002e&mi_01&col03", 0x12019F);
    ASSERT_TRUE(notify && second);
    EXPECT_EQ(sim::readers(kMouse), 2);
    const Bytes report = {0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    ASSERT_TRUE(sim::injectInput(kMouse, report));
    EXPECT_FALSE(sim::injectInput(kMouse, {0x05, 1})) << "no input report 5";
    for (hid::Device* device : {notify, second}) {
        uint8_t buffer[20] = {};
        ASSERT_EQ(hid::readInput(device, buffer, sizeof buffer, 0), 8);
        EXPECT_EQ(Bytes(buffer, buffer + 8), report);
        EXPECT_EQ(hid::readInput(device, buffer, sizeof buffer, 0), 0);
        EXPECT_EQ(hid::lastError(), hid::kErrorTimeout);
    }
    // A shorter report comes zero-padded to the collection's length.
    ASSERT_TRUE(sim::injectInput(kPlain, {0x02, 0xAB}));
    hid::Device* plain = openWith("vid_1234", hid::kGenericRead);
    ASSERT_TRUE(sim::injectInput(kPlain, {0x02, 0xAB}));
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(hid::readInput(plain, buffer, sizeof buffer, 0), 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x02, 0xAB, 0, 0}));
    EXPECT_EQ(hid::readInput(plain, buffer, sizeof buffer, 0), 0) << "reports from before the open are not kept";
}

// Waits (bounded) until cond holds.
template <typename Cond>
bool eventually(Cond cond)
{
    for (int i = 0; i < 2000 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cond();
}

TEST_F(Port, BlockedReadEndsOnWakeCloseAndUnplug)
{
    enum class End { Wake, Close, Unplug };
    const struct {
        End end;
        int count;
        uint32_t error;
    } cases[] = {{End::Wake, 0, hid::kErrorOperationAborted},
                 {End::Close, 0, hid::kErrorOperationAborted},
                 {End::Unplug, -1, hid::kErrorDeviceNotConnected}};
    for (const auto& c : cases) {
        hid::Device* notify = hid::open(pathWith("pid_002e&mi_01&col03"), hid::kGenericRead);
        ASSERT_TRUE(notify);
        hid::wake(notify);  // a wake before the read does not end it
        std::atomic<bool> done{false};
        int count = 99;
        uint32_t error = 0;
        std::thread reader([&] {
            uint8_t buffer[8];
            count = hid::readInput(notify, buffer, sizeof buffer, -1);
            error = hid::lastError();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done) << int(c.end);
        if (c.end == End::Wake)
            hid::wake(notify);
        else if (c.end == End::Close)
            hid::close(notify);
        else
            sim::unplug(kMouse);
        EXPECT_TRUE(eventually([&] { return done.load(); })) << int(c.end);
        reader.join();
        EXPECT_EQ(count, c.count) << int(c.end);
        EXPECT_EQ(error, c.error) << int(c.end);
        if (c.end != End::Close)
            hid::close(notify);
        sim::replug(kMouse);
    }
}

TEST(ScenarioSelectionTest, ScenarioVariableLoadsTheSimulatorFromBesideTheLayer)
{
    char name[] = "/tmp/hid-scenario-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    const std::string text = R"({"hid":[{"model":"wireless-mouse"}]})";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    ::close(fd);
    // In a child, whose first look at the layer is this one.
    EXPECT_EXIT(
        {
            setenv("RAVELIN_DEVICES", name, 1);
            sim::uninstall();
            std::exit(hid::enumerate().size() == 4 && !pathWith("pid_002e&mi_01&col03").empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    unlink(name);
}

}  // namespace
}  // namespace hidtest
