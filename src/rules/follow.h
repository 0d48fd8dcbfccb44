// The follow assignments behind the buttons "Rand", "Next", "3" and "1:3:9":
// each writes Target for the live agents and leaves the other slots alone.
#pragma once

#include "sim/world.h"

namespace swarm {

// "Rand": every agent seeks a random live agent, possibly itself.
void AssignTargetsRandom(World& w);

// "Next": a single ring, each agent seeks the next by index and the last seeks agent 0.
void AssignTargetsNext(World& w);

// "3": every agent seeks one of agents 0, 1 and 2 at random.
void AssignTargetsThree(World& w);

// "1:3:9": agents 1-3 seek 0, 4-6 seek 1, 7-9 seek 2 and so on; agent 0 then
// seeks a random live agent.
void AssignTargetsHierarchy(World& w);

}  // namespace swarm
