// Enumeration through the HID port layer of 64 simulated interfaces (16
// wireless mice of four collections each), against the bare copy of the 64
// entries it returns.
#include "platform/hid/hid_port.h"
#include "platform/hid/hid_simulator.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void loadMice()
{
    std::string text = R"({"hid":[)";
    for (int i = 0; i < 16; ++i)
        text += std::string(i ? "," : "") + R"({"model":"wireless-mouse"})";
    text += "]}";
    rvl::hid::sim::load(text);
}

void BM_EnumerateSimulated64(benchmark::State& state)
{
    loadMice();
    size_t count = 0;
    for (auto _ : state) {
        const auto list = rvl::hid::enumerate();
        count = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["interfaces"] = double(count);
}
BENCHMARK(BM_EnumerateSimulated64);

// Baseline: copying the 64 entries a call returns.
void BM_CopyEntries64(benchmark::State& state)
{
    loadMice();
    const auto entries = rvl::hid::enumerate();
    for (auto _ : state) {
        auto copy = entries;
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["interfaces"] = double(entries.size());
}
BENCHMARK(BM_CopyEntries64);

}  // namespace

BENCHMARK_MAIN();
