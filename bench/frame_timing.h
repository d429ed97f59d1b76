#pragma once

// Frame figures of the table benchmarks: wall and process CPU time per step,
// reported as median and worst.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

// CPU time of the whole process (the painter's worker threads included), so
// a busy machine's waiting does not count.
inline double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

inline void reportFrameTimes(benchmark::State &state, std::vector<double> wall,
                             std::vector<double> cpu)
{
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = wall[wall.size() / 2];
    state.counters["worst_ms"] = wall.back();
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    state.counters["cpu_worst_ms"] = cpu.back();
}
