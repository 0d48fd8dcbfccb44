// The behavioural rules: ApplyRule runs the block of the rule in force for one agent.
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace swarm {

// Runs the rule RuleIndex for agent a (the agent being stepped). Rules 0 and
// any index outside 0..22 leave the agent as it is.
void ApplyRule(World& w, int32_t a);

}  // namespace swarm
