// An agent's speed and heading, and placing agents: where a population reset
// puts each agent and how it starts. Rules, drawing, colouring and music all
// read the speed and heading from here, so they agree to the last bit.
#pragma once

#include <cmath>
#include <cstdint>

#include "num/real_math.h"
#include "sim/world.h"

namespace swarm {

// sqrt(DX^2 + DY^2) in extended precision.
inline Real Speed(const Agent& ag) { return Sqrt(ag.DX * ag.DX + ag.DY * ag.DY); }

// 0 for an agent at rest, else atan2(DY, DX).
inline Real Heading(const Agent& ag) {
  if (ag.DX == 0 && ag.DY == 0) return 0;
  return Atan2(ag.DY, ag.DX);
}

// Keeps the heading (taken once, before the change) and sets the speed to s.
// A negative s reverses the direction of travel; an agent at rest starts along +x.
void SetSpeed(Agent& ag, Real s);

// Keeps the speed (taken once, before the change) and turns to heading h.
void SetHeading(Agent& ag, Real h);

// Zeroes the counters a population reset starts again from.
void ResetCounters(World& w);

// A fresh agent i: white, shown, alive, at a random place with a small random
// velocity. The generator is drawn in a fixed order so a seed always gives the
// same population. Tag is left to the caller.
void PlaceAgent(World& w, int32_t i);

}  // namespace swarm
