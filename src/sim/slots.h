// The bounds of the population and of the agent table, declared once: every
// front-end, reader and check asks these (or the world's Capacity()).
#pragma once

#include <algorithm>
#include <cstdint>

namespace swarm {

constexpr int32_t kMinPopulation = 3;
// The capacity a world is made with unless told otherwise; it keeps every
// behaviour, file and hash of a table of kDefaultSlotCount slots.
constexpr int32_t kDefaultCapacity = 700;
// The range --max-agents and World(max_agents) take.
constexpr int32_t kMinCapacity = 3;
constexpr int32_t kMaxCapacity = 1000000;
// Slots of a world of the default capacity: dead slots beyond the population
// are kept (and written) as they always were.
constexpr int32_t kDefaultSlotCount = 1000;

// Slots a world of the given capacity holds: never fewer than the default table,
// so at or below 700 every slot a rule, a file or a control reaches stays.
constexpr int32_t SlotCountFor(int32_t capacity) { return std::max(kDefaultSlotCount, capacity); }

}  // namespace swarm
