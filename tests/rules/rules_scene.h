// A world whose live agents are parked far apart and far away, so a test
// places only the agents it is about and nobody else is seen or chosen.
#pragma once

#include <memory>

#include "rules/rules.h"
#include "sim/world.h"
#include "support/test_world.h"

namespace swarm::test {

inline void Put(World& w, int32_t i, Real x, Real y, Real dx = 0, Real dy = 0, Real z = 0) {
  Agent& ag = w.AgentTable[i];
  ag.X = x;
  ag.Y = y;
  ag.Z = z;
  ag.PrevX = x;
  ag.PrevY = y;
  ag.DX = dx;
  ag.DY = dy;
}

// population agents, each parked 50000 pixels from the next and from the
// origin, at rest; no random variation.
inline std::unique_ptr<World> Scene(int32_t population = 5) {
  auto w = MakeWorld(900, 900, population, 7);
  for (int32_t i = 0; i < population; ++i) Put(*w, i, 50000.0L * (i + 1), 50000, 0, 0, 0);
  w->Variance = 0;
  return w;
}

// Runs rule `rule` for agent a.
inline void RunRule(World& w, int32_t rule, int32_t a) {
  w.RuleIndex = rule;
  ApplyRule(w, a);
}

}  // namespace swarm::test
