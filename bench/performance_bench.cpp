// "GetPerformance": what one call costs the processor beyond its 50 ms pause
// (reading the counter, /proc/meminfo, the answer text), against the pause
// alone. Process CPU time of both; "beyond_us" on GetPerformance is the
// difference per call in microseconds, "wall_ratio" its wall time over 50 ms.
#include "features/performance_readout.h"
#include "platform/sleep.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_PauseAlone(benchmark::State& state)
{
    for (auto _ : state)
        rvl::sleepMs(50);
}
BENCHMARK(BM_PauseAlone)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_GetPerformance(benchmark::State& state)
{
    PerformanceReadout readout;
    for (auto _ : state)
        benchmark::DoNotOptimize(readout.sample());

    // The same calls and pauses once more, timed here so that the figure is a
    // difference measured in this run.
    constexpr int kCalls = 20;
    const double pauseStart = processCpuSeconds();
    for (int i = 0; i < kCalls; ++i)
        rvl::sleepMs(50);
    const double pauseCpu = processCpuSeconds() - pauseStart;
    const auto wallStart = std::chrono::steady_clock::now();
    const double callStart = processCpuSeconds();
    for (int i = 0; i < kCalls; ++i)
        benchmark::DoNotOptimize(readout.sample());
    const double callCpu = processCpuSeconds() - callStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["beyond_us"] = (callCpu - pauseCpu) / kCalls * 1e6;
    state.counters["wall_ratio"] = wall / kCalls / 0.050;
}
BENCHMARK(BM_GetPerformance)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
