/*
 * Builds and resets test worlds: MakeWorld seeds the generator before placing the world and its
 * agents, so the draws made while placing follow from seed.
 */
#include "support/test_world.h"

#include "sim/kinematics.h"

namespace swarm::test {

std::unique_ptr<World> MakeWorld(int32_t width, int32_t height, int32_t population, uint32_t seed,
                                 int32_t capacity) {
  auto w = std::make_unique<World>(capacity);
  w->Rng.Seed(seed);
  PlaceWorld(*w, width, height);
  // Population must be set before PlacePopulation, whose loop places agents 0..Population-1, each
  // tagged with its table index.
  w->Population = population;
  PlacePopulation(*w);
  return w;
}

void PlacePopulation(World& w) {
  ResetCounters(w);
  for (int32_t i = 0; i < w.Population; ++i) {
    w.AgentTable[i].Tag = i;
    PlaceAgent(w, i);
  }
}

}  // namespace swarm::test
