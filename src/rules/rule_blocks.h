// Internal to the rules: the three rule families that ApplyRule dispatches
// to, and the bound of the live-agent loops.
#pragma once

#include <algorithm>
#include <cstdint>

#include "render/canvas.h"
#include "sim/world.h"

namespace swarm {

// Number of live slots to visit: Population, held to the size of the table.
inline int32_t LiveCount(const World& w) { return std::clamp(w.Population, 0, kSlotCount); }

// Rule 6, also the first half of rules 7 and 10: agent 0 seeks the cursor when
// Agent0FollowsCursor is on, every other agent its Target.
void SeekAssignedTarget(World& w, int32_t a);

// Rules 1 to 9 for agent a.
void ApplySocialRule(World& w, int32_t rule, int32_t a);

// Rules 10 to 15 for agent a.
void ApplyPatternRule(World& w, int32_t rule, int32_t a);

// Rules 16 to 22 for agent a; 18 to 21 also draw their bodies.
void ApplyGravitationRule(World& w, Canvas& canvas, int32_t rule, int32_t a);

}  // namespace swarm
