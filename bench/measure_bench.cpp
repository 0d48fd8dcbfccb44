// What measuring the flock costs next to one fast step, at 700 agents in a
// 1920 x 1080 torus under rule 2: just after a reset (scattered) and after
// 1500 steps (flocked), flat and with depth.
#include <benchmark/benchmark.h>

#include <memory>

#include "qtcanvas/image_canvas.h"
#include "measure/measures.h"
#include "step/step.h"
#include "support/null_presenter.h"

namespace {

using namespace swarm;

using NoDisplay = test::NullPresenter;

struct Scene {
  std::unique_ptr<World> w = std::make_unique<World>();
  ImageCanvas canvas{1920, 1080};
  NoDisplay display;

  // range(0): steps run after the reset; range(1): depth on.
  explicit Scene(const benchmark::State& state) {
    w->Rng.Seed(1);
    PlaceWorld(*w, 1920, 1080);
    w->Population = 700;
    w->RuleIndex = 2;
    w->SpaceMode = 1;
    w->Stereo3D = state.range(1) != 0;
    ResetPopulation(*w, canvas);
    for (int64_t k = 0; k < state.range(0); ++k) StepWorld(*w, canvas, display);
  }
};

void BM_Measure(benchmark::State& state) {
  Scene scene(state);
  Measurer measurer;
  for (auto _ : state) benchmark::DoNotOptimize(measurer.Measure(*scene.w));
  state.counters["groups"] = measurer.Measure(*scene.w).Groups;
}

void BM_FastStep(benchmark::State& state) {
  Scene scene(state);
  for (auto _ : state) StepWorld(*scene.w, scene.canvas, scene.display);
}

BENCHMARK(BM_Measure)->ArgNames({"after", "depth"})->Args({0, 0})->Args({1500, 0})->Args({1500, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FastStep)->ArgNames({"after", "depth"})->Args({0, 0})->Args({1500, 0})->Args({1500, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
