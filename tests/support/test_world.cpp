#include "support/test_world.h"

#include "sim/step.h"
#include "support/recording_canvas.h"

namespace swarm::test {

std::unique_ptr<World> MakeWorld(int32_t width, int32_t height, int32_t population, uint32_t seed) {
  auto w = std::make_unique<World>();
  w->Rng.Seed(seed);
  PlaceWorld(*w, width, height);
  w->Population = population;
  RecordingCanvas canvas;
  ResetPopulation(*w, canvas);
  return w;
}

}  // namespace swarm::test
