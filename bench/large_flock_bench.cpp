// Large flocks: agent-steps per second of CPU under rules 2, 7 and 20 at 10^3 to
// 10^6 agents, each at the same count of agents in an agent's sight square on X and Y
// (population x (2 x radius)^2 / area, about 54 as for 700 agents at radius 200 on
// 1920x1080). The world runs as swarm-batch runs it without a picture: the headless
// driver, its controls and its steps. Sight is a cube and depth spreads over the
// world's height, so the agents actually in sight (neighbours_mean) fall as the world
// grows.
//
// Usage:
//   cmake --build build --target bench_large_flock_bench -j2
//   build/bench/bench_large_flock_bench --benchmark_filter='agents:10000/'
// One size and rule a process gives each its own peak memory, e.g.
//   for r in 2 7 20; do build/bench/bench_large_flock_bench --benchmark_filter="agents:100000/rule:$r/"; done
// 10^6 agents ('agents:1000000/') takes minutes and some GiB.
//
// Counters: agent_steps (the rate, per second of CPU), neighbours_mean (the measured
// agents in sight), rss_bytes_per_agent (what the world, its driver and the steps
// added to the process's resident memory, per agent), maxrss_bytes_per_agent (the
// process's peak resident memory, getrusage, per agent), session_bytes_per_agent (the
// session text, up to 10^5 agents), measures_share (one Measure over one step), and of
// it groups_share and sight_share (what a Measure saves when groups, then also sight,
// have no one to link, over one step; a share near 0 may come out a little negative).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "measure/measures.h"
#include "ui/headless_driver.h"

namespace {

using namespace swarm;

// The process's resident memory now, from /proc (0 where there is none).
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Size {
  int32_t Agents, Radius, Side;  // a square world of this side
};

// The side of the square world that gives about 54 agents in a sight square.
Size SizeFor(int32_t agents) {
  const int32_t radius = agents >= 1000000 ? 60 : agents >= 100000 ? 190 : 200;
  const double area = static_cast<double>(agents) * (2.0 * radius) * (2.0 * radius) / 54.0;
  const auto side = static_cast<int32_t>(std::lround(std::sqrt(area)));
  return {agents, radius, side > 16384 ? 16384 : side};
}

void BM_LargeFlock(benchmark::State& state) {
  const Size size = SizeFor(static_cast<int32_t>(state.range(0)));
  const auto rule = static_cast<int32_t>(state.range(1));
  const double residentBefore = ResidentBytes();
  auto driver = std::make_unique<HeadlessDriver>(DriverOptions{1, size.Side, size.Side, false, size.Agents});
  driver->Control("TrackBarPopulation", std::to_string(size.Agents));
  driver->Control("RadioGroupRules", std::to_string(rule));
  driver->Control("TrackBarRadius", std::to_string(size.Radius));
  driver->Step(1);  // the first step sizes nothing, but settles the start-up
  double cpu = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    driver->Step(1);
    cpu += CpuSeconds() - start;
    ++steps;
  }
  const World& w = std::as_const(*driver).world();
  const double residentAfter = ResidentBytes();
  // The measures, each way timed over enough repeats to rise above the clock.
  const int repeats = size.Agents >= 100000 ? 1 : 100000 / size.Agents;
  Measures m;
  auto timed = [&](Measurer& measurer, const World& world) {
    measurer.Measure(world);  // sizes the scratch
    const double begin = CpuSeconds();
    for (int k = 0; k < repeats; ++k) m = measurer.Measure(world);
    return (CpuSeconds() - begin) / repeats;
  };
  Measurer measurer;
  const double measureCpu = timed(measurer, w);
  const Measures all = m;
  // Groups and sight priced by what is saved when they have nothing to link: a group
  // distance that links no one, then also a copy of the world seeing no one.
  Measurer unlinked;
  unlinked.SetGroupDistance(kMinGroupDistance);
  const double noGroupsCpu = timed(unlinked, w);
  auto blind = std::make_unique<World>(w);
  blind->SightRadius = 0;
  const double noSightCpu = timed(unlinked, *blind);
  blind.reset();
  m = all;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["agent_steps"] = benchmark::Counter(static_cast<double>(size.Agents) * steps / cpu);
  state.counters["neighbours_mean"] = m.NeighboursMean;
  state.counters["rss_bytes_per_agent"] = (residentAfter - residentBefore) / size.Agents;
  state.counters["measures_share"] = measureCpu / (cpu / steps);
  state.counters["groups_share"] = (measureCpu - noGroupsCpu) / (cpu / steps);
  state.counters["sight_share"] = (noGroupsCpu - noSightCpu) / (cpu / steps);
  state.counters["maxrss_bytes_per_agent"] = static_cast<double>(usage.ru_maxrss) * 1024.0 / size.Agents;
  state.counters["side"] = size.Side;
  state.counters["radius"] = size.Radius;
  if (size.Agents <= 100000) {
    // The picture is not part of this figure: a session without one.
    state.counters["session_bytes_per_agent"] =
        static_cast<double>(driver->SessionText().size()) / static_cast<double>(size.Agents);
  }
}

// Fewer steps for the larger sizes: each one is timed alone.
BENCHMARK(BM_LargeFlock)
    ->ArgNames({"agents", "rule"})
    ->Args({1000, 2})
    ->Args({1000, 7})
    ->Args({1000, 20})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFlock)
    ->ArgNames({"agents", "rule"})
    ->Args({10000, 2})
    ->Args({10000, 7})
    ->Args({10000, 20})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFlock)
    ->ArgNames({"agents", "rule"})
    ->Args({100000, 2})
    ->Args({100000, 7})
    ->Args({100000, 20})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeFlock)
    ->ArgNames({"agents", "rule"})
    ->Args({1000000, 2})
    ->Args({1000000, 7})
    ->Args({1000000, 20})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
