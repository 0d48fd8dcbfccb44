// Motion under the six space topologies, and the obstacle bounce.
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace swarm {

// Adds the velocity and applies the topology of SpaceMode. The previous
// position is kept until CommitMove, so the agent can be drawn from it.
void MoveAgent(World& w, int32_t a);

// Remembers the position for the next step, once the agent is drawn.
void CommitMove(World& w, int32_t a);

// Reverses the velocity component across an edge of a visible obstacle when
// the agent is in the 10-pixel band inside that edge.
void BounceOffObstacles(World& w, int32_t a);

}  // namespace swarm
