// The size of the agent table and the bounds of the population.
#pragma once

namespace swarm {

constexpr int kSlotCount = 1000;  // agent slots; only 0..Population-1 are live
constexpr int kMinPopulation = 3;
constexpr int kMaxPopulation = 700;

}  // namespace swarm
