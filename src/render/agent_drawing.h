// Drawing and erasing one agent into the off-screen bitmap, and the handlers'
// whole-population loops.
#pragma once

#include <cstdint>

#include "render/canvas.h"
#include "sim/world.h"

namespace swarm {

// Draws agent a in its shape and the colour of the scheme in force (or as a
// stereo pair), storing the outline so that EraseAgent can paint over it.
void DrawAgent(World& w, Canvas& canvas, int32_t a);

// Paints agent a's stored outline(s) in the erase colour.
void EraseAgent(World& w, Canvas& canvas, int32_t a);

}  // namespace swarm
