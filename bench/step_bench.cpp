// The cost of one StepWorld at 300 and 700 agents in a 1920 x 1080 world,
// drawing into a real image, under the default rule and under rule 0.
#include <benchmark/benchmark.h>

#include <memory>

#include "qtcanvas/image_canvas.h"
#include "step/step.h"
#include "support/null_presenter.h"

namespace {

using namespace swarm;

using NoDisplay = test::NullPresenter;

void BM_StepWorld(benchmark::State& state) {
  auto w = std::make_unique<World>();
  w->Rng.Seed(1);
  PlaceWorld(*w, 1920, 1080);
  w->Population = static_cast<int32_t>(state.range(0));
  w->RuleIndex = static_cast<int32_t>(state.range(1));
  ImageCanvas canvas(1920, 1080);
  NoDisplay display;
  ResetPopulation(*w, canvas);
  for (auto _ : state) {
    StepWorld(*w, canvas, display);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StepWorld)->ArgNames({"agents", "rule"})->Args({300, 2})->Args({700, 2})->Args({300, 0})->Args({700, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
