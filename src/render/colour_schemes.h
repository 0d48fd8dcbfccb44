// Mapping values onto colours: the seven-band spectrum, the gray ramp and the
// thirteen colour schemes an agent can be drawn in.
#pragma once

#include <cstdint>

#include "sim/world.h"

namespace swarm {

// value onto the seven-band spectrum (band 0) or onto one band of it (1..7).
Colour SpectrumColor(float value, float range, int32_t band);

// value onto a gray level.
Colour GrayColor(float value, float range);

// The fill colour of agent a under the scheme ColorMode (never called in stereo mode).
Colour SchemeColour(const World& w, int32_t a);

}  // namespace swarm
