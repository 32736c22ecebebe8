#include "device_functions/devices/devices_handler.h"

#include "tarnlink/sim_controls.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <thread>

namespace {

using simtest::ScopedScenario;
using simtest::SimLibrary;

const QString kPath = QStringLiteral("\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001#{x}");
const QString kBoot = QStringLiteral("\\\\?\\hid#vid_258a&pid_ff12#boot&0#{4d1e55b2-f16f-11cf-88cb-001111000030}");
const QByteArray kScenario =
    R"({"devices":[{"path":"\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001#{x}","properties":{"5":"001aff"}}]})";

std::string hex(const unsigned char* bytes, int count)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), count).toHex().toStdString();
}

// Puts the device into its boot loader behind the binding's back (when the
// library build has Reset), and erases it there (when it has dcEraseRom).
void prepareBootLoader(SimLibrary& sim)
{
    if (auto reset = sim.entry<ResetFn>("Reset"))
        reset(reinterpret_cast<const char16_t*>(kPath.utf16()), 1, 0);
    if (auto erase = sim.entry<dcEraseRomFn>("dcEraseRom"))
        erase(reinterpret_cast<const char16_t*>(kBoot.utf16()));
    sim.logClear();
}

std::string yes(bool b) { return b ? "true" : "false"; }

const unsigned char kBytes[rvl::kTarnlinkBufferSize] = {0x01, 0x02, 0x03};

struct WrapperCase {
    const char* wrapper;
    const char* entry;  // the entry whose call it makes
    char lackingHalf;   // the partial build without that entry
    std::function<std::string(devices_handler&, SimLibrary&)> call;
    std::string present;  // its answer with the entry there
    std::string missing;  // its failure value
};

const std::vector<WrapperCase>& wrapperCases()
{
    static const std::vector<WrapperCase> cases = {
        {"dcDevices", "dcDevices", 'a', [](devices_handler& h, SimLibrary&) { return std::to_string(h.dcDevices().count()); },
         "1", "0"},
        {"dcDeviceExist", "dcDeviceExist", 'b',
         [](devices_handler& h, SimLibrary& sim) {
             prepareBootLoader(sim);
             unsigned char out[rvl::kDeviceExistBufferSize] = {};
             const bool found = h.dcDeviceExist(out);
             return yes(found) + " " + devices_handler::deviceExistPath(out).toStdString();
         },
         "true " + kBoot.toStdString(), "false "},
        {"Reset", "Reset", 'b', [](devices_handler& h, SimLibrary&) { return yes(h.Reset(kPath, 2, 0)); }, "true", "false"},
        {"enterBootLoader without BootLoader", "Reset", 'a',
         [](devices_handler& h, SimLibrary&) { h.enterBootLoader(kPath); return std::string(); }, "", ""},
        {"enterBootLoader without Reset", "Reset", 'b',
         [](devices_handler& h, SimLibrary&) { h.enterBootLoader(kPath); return std::string(); }, "", ""},
        // false even when the library takes the notification
        {"dcNotifyDevice", "dcNotifyDevice", 'b',
         [](devices_handler& h, SimLibrary&) {
             unsigned char record[4] = {1, 2, 3, 4};
             return yes(h.dcNotifyDevice(kPath, record, 2));
         },
         "false", "false"},
        {"dcWriteProperty", "dcWriteProperty", 'a',
         [](devices_handler& h, SimLibrary&) { return yes(h.dcWriteProperty(kPath, kBytes, 3, 1)); }, "true", "false"},
        {"dcWritePropertyForVDR", "dcWritePropertyForVDR", 'b',
         [](devices_handler& h, SimLibrary&) { return yes(h.dcWritePropertyForVDR(kPath, kBytes, 3, 1)); }, "true",
         "false"},
        {"dcWriteStartTr", "dcWriteStartTr", 'a',
         [](devices_handler& h, SimLibrary&) { return yes(h.dcWriteStartTr(kPath, kBytes, 3, 1)); }, "true", "false"},
        {"dcWriteHFDData", "dcWriteHFDData", 'b',
         [](devices_handler& h, SimLibrary&) { return yes(h.dcWriteHFDData(kPath, kBytes, 3, 1)); }, "true", "false"},
        {"dcReadProperty", "dcReadProperty", 'b',
         [](devices_handler& h, SimLibrary&) {
             const TarnlinkBuffer b = h.dcReadProperty(kPath, 3, 5);
             return hex(b.data() + 8, 3) + " rest " + std::to_string(std::count(b.begin(), b.end(), 0));
         },
         "001aff rest 2046", "000000 rest 2048"},
        {"dcReadHFDData", "dcReadHFDData", 'a',
         [](devices_handler& h, SimLibrary&) {
             const TarnlinkBuffer b = h.dcReadHFDData(kPath, 3, 5);
             return hex(b.data(), 3) + " rest " + std::to_string(std::count(b.begin(), b.end(), 0));
         },
         "001aff rest 2046", "000000 rest 2048"},
        {"dcEraseRom", "dcEraseRom", 'a',
         [](devices_handler& h, SimLibrary& sim) {
             prepareBootLoader(sim);
             return yes(h.dcEraseRom(kBoot));
         },
         "true", "false"},
        {"dcWriteRom", "dcWriteRom", 'b',
         [](devices_handler& h, SimLibrary& sim) {
             prepareBootLoader(sim);
             return std::to_string(h.dcWriteRom(kBoot, kBytes, 3, 0));
         },
         "1", "0"},
        {"CheckRom", "CheckRom", 'a',
         [](devices_handler& h, SimLibrary& sim) {
             prepareBootLoader(sim);
             return std::to_string(h.CheckRom(kBoot, 100, 0));
         },
         "1", "0"},
        {"FinishUpdateRom", "FinishUpdateRom", 'b',
         [](devices_handler& h, SimLibrary& sim) {
             prepareBootLoader(sim);
             h.FinishUpdateRom(kBoot);
             return std::string();
         },
         "", ""},
        {"UpdateVersion", "UpdateVersion", 'a', [](devices_handler& h, SimLibrary&) { return yes(h.UpdateVersion(kPath)); },
         "true", "false"},
    };
    return cases;
}

class DevicesHandlerTest : public testing::Test {
protected:
    void TearDown() override { devices_handler::setLibraryFolder(QString()); }

    // Runs one case against the library build in folder; the sim is that build.
    std::string run(const WrapperCase& c, const QString& folder, SimLibrary& sim)
    {
        EXPECT_EQ(sim.reload(), 1);
        devices_handler::setLibraryFolder(folder);
        devices_handler handler;
        return c.call(handler, sim);
    }

    ScopedScenario scenario{kScenario};
};

TEST_F(DevicesHandlerTest, EveryWrapperWorksWithTheWholeLibrary)
{
    SimLibrary sim(simtest::appFolder());
    for (const WrapperCase& c : wrapperCases()) {
        EXPECT_EQ(run(c, simtest::appFolder(), sim), c.present) << c.wrapper;
        EXPECT_EQ(sim.calls(c.entry).size(), 1u) << c.wrapper;
    }
}

TEST_F(DevicesHandlerTest, WrapperOfAMissingEntryFailsWithoutCalling)
{
    SimLibrary a(simtest::partialFolder('a')), b(simtest::partialFolder('b'));
    for (const WrapperCase& c : wrapperCases()) {
        SimLibrary& sim = c.lackingHalf == 'a' ? a : b;
        EXPECT_EQ(run(c, simtest::partialFolder(c.lackingHalf), sim), c.missing) << c.wrapper;
        EXPECT_TRUE(sim.calls(c.entry).empty()) << c.wrapper;
    }
}

TEST_F(DevicesHandlerTest, EveryWrapperFailsWithoutTheLibrary)
{
    QTemporaryDir empty;
    SimLibrary sim(simtest::appFolder());
    for (const WrapperCase& c : wrapperCases()) {
        EXPECT_EQ(run(c, empty.path(), sim), c.missing) << c.wrapper;
        EXPECT_TRUE(sim.calls(c.entry).empty()) << c.wrapper;
    }
}

TEST_F(DevicesHandlerTest, LoadsOnlyByAbsolutePath)
{
    for (const QString& folder : {QStringLiteral("bin"), QStringLiteral(".")}) {
        devices_handler::setLibraryFolder(folder);
        devices_handler handler;
        EXPECT_FALSE(handler.isLoaded()) << folder.toStdString();
    }
    devices_handler::setLibraryFolder(simtest::appFolder());
    devices_handler handler;
    EXPECT_TRUE(handler.isLoaded());
}

TEST_F(DevicesHandlerTest, WritersHandTheLibraryACopy)
{
    using Writer = std::function<void(devices_handler&, const unsigned char*)>;
    const std::pair<const char*, Writer> writers[] = {
        {"dcWriteProperty", [](devices_handler& h, const unsigned char* b) { h.dcWriteProperty(kPath, b, 3, 1); }},
        {"dcWritePropertyForVDR", [](devices_handler& h, const unsigned char* b) { h.dcWritePropertyForVDR(kPath, b, 3, 1); }},
        {"dcWriteStartTr", [](devices_handler& h, const unsigned char* b) { h.dcWriteStartTr(kPath, b, 3, 1); }},
        {"dcWriteHFDData", [](devices_handler& h, const unsigned char* b) { h.dcWriteHFDData(kPath, b, 3, 1); }},
        {"dcWriteRom", [](devices_handler& h, const unsigned char* b) { h.dcWriteRom(kBoot, b, 3, 0); }},
    };
    SimLibrary sim(simtest::appFolder());
    sim.reload();
    devices_handler::setLibraryFolder(simtest::appFolder());
    devices_handler handler;
    for (const auto& writer : writers) {
        prepareBootLoader(sim);
        sim.scribble(1);
        unsigned char buffer[rvl::kTarnlinkBufferSize];
        std::memcpy(buffer, kBytes, sizeof buffer);
        writer.second(handler, buffer);
        EXPECT_EQ(std::memcmp(buffer, kBytes, sizeof buffer), 0) << writer.first;
        ASSERT_EQ(sim.calls(writer.first).size(), 1u) << writer.first;
        EXPECT_NE(sim.calls(writer.first)[0].find("\"data\":\"010203\""), std::string::npos) << writer.first;
        sim.reload();
    }
}

TEST_F(DevicesHandlerTest, EraseSucceedsExactlyWhenTheEntryAnswersZero)
{
    struct Case {
        const char* what;
        QString path;
        bool fail;
        bool expected;
    } cases[] = {
        {"answers 0", kBoot, false, true},
        {"answers 1 (not a boot loader)", kPath, false, false},
        {"answers 1 (erase failed)", kBoot, true, false},
    };
    SimLibrary sim(simtest::appFolder());
    devices_handler::setLibraryFolder(simtest::appFolder());
    devices_handler handler;
    for (const Case& c : cases) {
        sim.reload();
        prepareBootLoader(sim);
        if (c.fail)
            sim.fail("dcEraseRom", 1);
        EXPECT_EQ(handler.dcEraseRom(c.path), c.expected) << c.what;
    }
}

TEST_F(DevicesHandlerTest, IndexAndResetArgumentsReachTheLibraryAsTheirLow8Bits)
{
    SimLibrary sim(simtest::appFolder());
    sim.reload();
    devices_handler::setLibraryFolder(simtest::appFolder());
    devices_handler handler;
    handler.dcWriteProperty(kPath, kBytes, 1, 0x105);
    handler.dcReadProperty(kPath, 1, -1);
    handler.Reset(kPath, 0x102, -1);
    const auto log = sim.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("\"index\":5,"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("\"index\":255,"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("\"mode\":2,\"argument\":255}"), std::string::npos) << log[2];
}

// A library that leaves the buffer without a NUL cannot make the path text run past it.
TEST_F(DevicesHandlerTest, DeviceExistBufferEndsInsideItself)
{
    SimLibrary sim(simtest::appFolder());
    sim.reload();
    sim.fail("dcDeviceExist", 0);
    devices_handler::setLibraryFolder(simtest::appFolder());
    devices_handler handler;
    unsigned char out[rvl::kDeviceExistBufferSize];
    std::memset(out, 'A', sizeof out);
    EXPECT_FALSE(handler.dcDeviceExist(out));
    EXPECT_EQ(hex(out + 496, 4), "41410000");
    EXPECT_EQ(devices_handler::deviceExistPath(out).size(), rvl::kDeviceExistBufferSize / 2 - 1);
}

TEST_F(DevicesHandlerTest, NoTwoLibraryCallsOverlapAcrossInstancesAndThreads)
{
    SimLibrary sim(simtest::appFolder());
    sim.reload();
    devices_handler::setLibraryFolder(simtest::appFolder());
    sim.overlapProbe(200);
    constexpr int kThreads = 8, kCalls = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            devices_handler handler;
            for (int i = 0; i < kCalls; ++i) {
                switch ((t + i) % 4) {
                case 0: handler.dcWriteProperty(kPath, kBytes, 3, i); break;
                case 1: handler.dcReadProperty(kPath, 3, 5); break;
                case 2: handler.Reset(kPath, 2, 0); break;
                case 3: handler.dcWriteHFDData(kPath, kBytes, 3, i); break;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(sim.overlaps(), 0);
    EXPECT_EQ(sim.logCount(), kThreads * kCalls);
    sim.overlapProbe(0);
}

}  // namespace
