// The fast paths against the reference paths, side by side in one run: 700
// agents in a 1920 x 1080 world, trails off, every rule chosen on the panel,
// 2000 steps from a fresh reset. "reference" scans every pair and paints every
// shape with QPainter; "fast" uses the grid and the stencils; "no picture" is
// the fast path of a run in which nothing reads the picture, drawing nothing.
// Then the erase-and-draw of all 700 agents alone, both ways.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "qtcanvas/image_canvas.h"
#include "render/agent_drawing.h"
#include "render/null_canvas.h"
#include "sim/neighbour_grid.h"
#include "rules/steering.h"
#include "step/step.h"
#include "ui/form.h"
#include "ui/headless_platform.h"

namespace {

using namespace swarm;

using NullPlatform = HeadlessPlatform;

// The program as swarm-batch runs it, set up the way a user would from the panel.
struct Run {
  Run(int32_t rule, bool reference, bool picture = true)
      : canvas(1920, 1080), form(world, picture ? static_cast<Canvas&>(canvas) : blank, platform) {
    world.BruteForceScan = reference;
    form.Way.Paint = picture;
    canvas.SetStencils(!reference);
    form.Start(1920, 1080, 12345);
    form.Bar("TrackBarPopulation").SetPosition(700);
    form.Radio("RadioGroupRules").SetItemIndex(rule);
    form.Radio("RadioGroupTrail").SetItemIndex(0);
    form.ButtonResetClick();
  }
  World world;
  ImageCanvas canvas;
  NullCanvas blank;
  NullPlatform platform;
  Controller form;
};

void BM_Steps(benchmark::State& state) {
  const auto rule = static_cast<int32_t>(state.range(0));
  const int64_t mode = state.range(1);  // 0 reference, 1 fast, 2 fast without a picture
  const bool reference = mode == 0;
  state.SetLabel(mode == 0 ? "reference" : (mode == 1 ? "fast" : "no picture"));
  auto run = std::make_unique<Run>(rule, reference, mode != 2);
  for (auto _ : state) run->form.ButtonStepClick();
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Reference, fast and no picture of each rule next to each other; 2000 steps each from a fresh reset.
void StepPairs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rule", "mode"});
  for (int64_t rule = 0; rule <= 22; ++rule) b->Args({rule, 0})->Args({rule, 1})->Args({rule, 2});
}
BENCHMARK(BM_Steps)->Apply(StepPairs)->Iterations(2000)->Unit(benchmark::kMillisecond);

// What one step's erasing and drawing of every agent costs (fixed triangles, pen width 1).
void BM_EraseAndDraw(benchmark::State& state) {
  const bool reference = state.range(0) == 0;
  state.SetLabel(reference ? "reference" : "fast");
  auto run = std::make_unique<Run>(2, reference);
  for (int k = 0; k < 50; ++k) run->form.ButtonStepClick();
  World& w = run->world;
  for (auto _ : state) {
    for (int32_t a = 0; a < w.Population; ++a) {
      EraseAgent(w, run->canvas, a);
      DrawAgent(w, run->canvas, a);
    }
  }
  state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2 * w.Population,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EraseAndDraw)->ArgName("fast")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The scans alone, for every agent of a flock 500 steps into rule 2 (8) with
// nobody moving: GatherNeighbors (NearestNeighbor), grid against every pair.
void BM_Scans(benchmark::State& state) {
  const bool nearest = state.range(0) == 1;
  const bool reference = state.range(1) == 0;
  state.SetLabel(std::string(nearest ? "nearest " : "gather ") + (reference ? "reference" : "fast"));
  auto run = std::make_unique<Run>(nearest ? 8 : 2, false);
  for (int k = 0; k < 500; ++k) run->form.ButtonStepClick();
  World& w = run->world;
  w.BruteForceScan = reference;
  for (auto _ : state) {
    BeginStepScans(w);
    for (w.CurrentAgent = 0; w.CurrentAgent < w.Population; ++w.CurrentAgent) {
      if (nearest) {
        benchmark::DoNotOptimize(NearestNeighbor(w, w.CurrentAgent));
      } else {
        GatherNeighbors(w, w.CurrentAgent);
      }
    }
    EndStepScans(w);
  }
}
BENCHMARK(BM_Scans)
    ->ArgNames({"nearest", "fast"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
