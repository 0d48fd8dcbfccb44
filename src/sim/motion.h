// Motion under the six space topologies, and the obstacle bounce.
#pragma once

#include <cstdint>

#include "render/canvas.h"
#include "sim/world.h"

namespace swarm {

// Adds the velocity, applies the topology of SpaceMode, draws the agent and
// remembers its position for the next step.
void MoveAgent(World& w, Canvas& canvas, int32_t a);

// Reverses the velocity component across an edge of a visible obstacle when
// the agent is in the 10-pixel band inside that edge.
void BounceOffObstacles(World& w, int32_t a);

}  // namespace swarm
