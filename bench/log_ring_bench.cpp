// logPrintf against formatting the same line with snprintf into a buffer of
// the same size. The ratio of the two times is the figure to watch; the
// "ratio" counter of LogPrintf carries it (at most 1.5 is the aim).
#include "common/log_ring.h"
#include "fastest_rounds.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const char kFormat[] = "Application Info: device %s index %d length %d data %s\n";
const char kPath[] = "\\\\?\\hid#vid_258a&pid_001a&mi_01&col02#7&2a1b&0&0001";
const char kData[] = "0x04,0x01,0x00,0x1a,0xff";

void plainSnprintf(int i)
{
    char line[kLogLineSize];
    snprintf(line, sizeof line, kFormat, kPath, i & 0xff, 5, kData);
    benchmark::DoNotOptimize(line);
    benchmark::ClobberMemory();
}

void ringPrintf(int i) { logPrintf(kFormat, kPath, i & 0xff, 5, kData); }

void BM_Snprintf(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        plainSnprintf(i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf);

void BM_LogPrintf(benchmark::State& state)
{
    logRingReset();
    int i = 0;
    for (auto _ : state)
        ringPrintf(i++);
    state.SetItemsProcessed(state.iterations());
    // The baseline measured in the same run, alternating with logPrintf.
    constexpr int kCalls = 100000;
    const auto rounds = fastestRounds(
        [] {
            for (int i = 0; i < kCalls; ++i)
                ringPrintf(i);
        },
        [] {
            for (int i = 0; i < kCalls; ++i)
                plainSnprintf(i);
        });
    state.counters["ratio"] = rounds.first / rounds.second;
}
BENCHMARK(BM_LogPrintf);

}  // namespace

BENCHMARK_MAIN();
