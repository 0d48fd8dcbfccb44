/*
 * Sets an agent's speed or heading through one SinCos call so the other quantity is kept, zeroes
 * the counters a reset restarts from, and gives a fresh agent random position and velocity drawn
 * from the world's generator.
 */
#include "sim/kinematics.h"

namespace swarm {

void SetSpeed(Agent& ag, Real s) {
  Real sin_h, cos_h;
  SinCos(Heading(ag), sin_h, cos_h);
  ag.DX = s * cos_h;
  ag.DY = s * sin_h;
}

void SetHeading(Agent& ag, Real h) {
  // The speed is read before DX or DY is written, since changing either first would alter it.
  const Real s = Speed(ag);
  Real sin_h, cos_h;
  SinCos(h, sin_h, cos_h);
  ag.DX = cos_h * s;
  ag.DY = sin_h * s;
}

void ResetCounters(World& w) {
  w.IterationCount = 0;
  w.EvolvedCount = 0;
  w.ObstacleClickCount = 0;
  w.MaxNeighborCount = 0;
}

void PlaceAgent(World& w, int32_t i) {
  Agent& ag = w.AgentTable[i];
  ag.Color = kWhite;
  ag.Hidden = 0;
  ag.X = RandomInt(w, w.WorldWidth) - 1;
  ag.Y = RandomInt(w, w.WorldHeight) - 1;
  ag.Z = RandomInt(w, w.WorldHeight) - 1;
  ag.PrevX = ag.X;
  ag.PrevY = ag.Y;
  ag.PrevZ = ag.Z;
  ag.SpacingNow = 100.0_r;
  ag.SpacingPrev = 100.0_r;
  // Each component is (draw - 500) * 0.002: a draw of 750 gives 0.5. The draws are made DY, DX, DZ
  // in that order.
  ag.DY = (RandomInt(w, 1000) - 500) * 0.002_r;
  ag.DX = (RandomInt(w, 1000) - 500) * 0.002_r;
  ag.DZ = (RandomInt(w, 1000) - 500) * 0.002_r;
  ag.Age = 0;
  ag.Sex = RandomInt(w, 2);
  ag.Hunger = 0;
  ag.Wealth = 0;
  ag.Alive = 1;
}

}  // namespace swarm
