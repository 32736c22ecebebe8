// A profile block write of the mouse library through the simulated HID
// backend, with every pause at zero, against the bare copy of the block's
// bytes into the report buffers that carry it. The "ratio" counters carry the
// figure: the write's time over the copy's, both measured in the same run.
//  - BM_SetConfig: the export as the program calls it: the profile read (a
//    command report, then the 520-byte data report), the block filled from
//    the record, the data report written;
//  - BM_ProfileWrite: the block's write alone.
#include "libs/mouse24g/drv_lumo.h"
#include "libs/mouse24g/quarnel.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

std::thread::id benchThread;

// The benchmark's own pauses take no time; the notify thread's are real, so
// that it neither spins beside the measurement nor stops.
void pause(unsigned ms)
{
    if (std::this_thread::get_id() != benchThread)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setUp()
{
    benchThread = std::this_thread::get_id();
    rvl::hid::installSleep(&pause);
    rvl::hid::sim::load(R"({"hid":[{"model":"wireless-mouse"}]})");
}

MouseConfig record()
{
    MouseConfig config;
    std::memset(&config, 0, sizeof config);
    config.activeMode = 2;
    for (int i = 0; i < kLedModeSlots; ++i) {
        config.ledModes[i].modeCode = i;
        config.ledModes[i].parameterA = 3;
        config.ledModes[i].parameterB = 4;
        config.ledModes[i].colourCount = i;
    }
    config.currentLevel = 1;
    config.levelCount = 4;
    config.reportRate = 0x500;
    return config;
}

// The block's bytes into the command and data reports of a read and a write.
void copyIntoReports(const uint8_t* block)
{
    uint8_t command[kCmdReportSize] = {kCmdReportId, 0x11};
    uint8_t read[kDataReportSize];
    uint8_t write[kDataReportSize] = {kDataReportId, 0x11, 0x00, 0x92};
    std::memcpy(read + kDataPayloadOffset, block, 500);
    std::memcpy(write + kDataPayloadOffset, read + kDataPayloadOffset, 146);
    benchmark::DoNotOptimize(command);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(write);
    benchmark::ClobberMemory();
}

double perCallSeconds(const std::function<void()>& call, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

// The simulator records every report; the record is emptied outside the
// measured time now and then, so that a long run does not grow without end.
void trimRecords(benchmark::State& state, int* calls)
{
    if (++*calls % 1024 != 0)
        return;
    state.PauseTiming();
    rvl::hid::sim::clearRecords();
    state.ResumeTiming();
}

// The fastest of five alternating rounds of each, so that a busy machine
// moves both alike.
double ratioToCopy(const std::function<void()>& call, int calls)
{
    uint8_t block[500] = {};
    double baseline = 1e9, measured = 1e9;
    for (int round = 0; round < 5; ++round) {
        baseline = std::min(baseline, perCallSeconds([&] { copyIntoReports(block); }, calls * 100));
        measured = std::min(measured, perCallSeconds(call, calls));
    }
    return measured / baseline;
}

void BM_CopyIntoReports(benchmark::State& state)
{
    uint8_t block[500] = {};
    for (auto _ : state)
        copyIntoReports(block);
}
BENCHMARK(BM_CopyIntoReports);

void BM_SetConfig(benchmark::State& state)
{
    setUp();
    const uint8_t noCode[4] = {};
    SetHardwareInfo(0x258A, 0x002E, 0x002F, 0x3050, noCode);
    if (InitDevice(0) != 1) {
        state.SkipWithError("no simulated mouse");
        return;
    }
    const MouseConfig config = record();
    int calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SetConfig(&config));
        trimRecords(state, &calls);
    }
    rvl::hid::sim::clearRecords();
    state.counters["ratio"] = ratioToCopy([&] { SetConfig(&config); }, 1000);
    UnInitDevice();
    rvl::hid::sim::uninstall();
    rvl::hid::installSleep(nullptr);
}
BENCHMARK(BM_SetConfig);

void BM_ProfileWrite(benchmark::State& state)
{
    setUp();
    CDrvLumo device;
    if (device.FindDev() != 1) {
        state.SkipWithError("no simulated mouse");
        return;
    }
    uint8_t block[kGeneralSize] = {0x64};
    int calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(device.SetProfile(block, 1, kGeneralSize));
        trimRecords(state, &calls);
    }
    rvl::hid::sim::clearRecords();
    state.counters["ratio"] = ratioToCopy([&] { device.SetProfile(block, 1, kGeneralSize); }, 1000);
    rvl::hid::sim::uninstall();
    rvl::hid::installSleep(nullptr);
}
BENCHMARK(BM_ProfileWrite);

}  // namespace

BENCHMARK_MAIN();
