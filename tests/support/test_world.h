// A small shared fixture: a world of a chosen size and population with a fixed seed,
// placed and reset the way start-up does it.
#pragma once

#include <memory>

#include "sim/world.h"

namespace swarm::test {

// Returns a heap world (it is large) placed at width x height, seeded with seed,
// with population agents freshly reset (the reset of the step layer, less its drawing).
// capacity: the most agents the world takes (the default keeps today's table).
std::unique_ptr<World> MakeWorld(int32_t width = 900, int32_t height = 900, int32_t population = 300,
                                 uint32_t seed = 1, int32_t capacity = kDefaultCapacity);

// The population reset without its drawing: counters zeroed and every live
// agent placed afresh, drawing from the generator exactly as the reset does.
void PlacePopulation(World& w);

}  // namespace swarm::test
