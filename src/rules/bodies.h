// The two planets of the orbit rules: placing Mars (agent 0) and Jupiter
// (agent 1) on their starting orbits. render/bodies_drawing.h draws them.
#pragma once

#include "sim/world.h"

namespace swarm {

// Agents 0 and 1 start below the sun moving towards -x at their orbital speeds.
void PlaceMarsAndJupiter(World& w);

}  // namespace swarm
