// The fixed suns and the two planets of the orbit rules: drawing them and
// placing Mars (agent 0) and Jupiter (agent 1) on their starting orbits.
#pragma once

#include "render/canvas.h"
#include "sim/world.h"

namespace swarm {

constexpr Colour kSunYellow = 0x00FFFF;  // red 255, green 255, blue 0

// A filled yellow disc of radius 10 around the sun at (x, y).
void DrawSun(Canvas& canvas, Real x, Real y);

// Mars and Jupiter as small discs at agents 0 and 1, in spectrum colours that
// change with IterationCount.
void DrawPlanets(const World& w, Canvas& canvas);

// Agents 0 and 1 start below the sun moving towards -x at their orbital speeds.
void PlaceMarsAndJupiter(World& w);

}  // namespace swarm
