// Internal to the rules: the three rule families that ApplyRule dispatches
// to, and the bound of the live-agent loops.
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace swarm {

// Rule 6, also the first half of rules 7 and 10: agent 0 seeks the cursor when
// Agent0FollowsCursor is on, every other agent its Target.
void SeekAssignedTarget(World& w, int32_t a);

// Rules 1 to 9 for agent a.
void ApplySocialRule(World& w, int32_t rule, int32_t a);

// Rules 10 to 15 for agent a.
void ApplyPatternRule(World& w, int32_t rule, int32_t a);

// Rules 16 to 22 for agent a.
void ApplyGravitationRule(World& w, int32_t rule, int32_t a);

}  // namespace swarm
