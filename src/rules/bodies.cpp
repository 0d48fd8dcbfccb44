/*
 * Puts agents 0 and 1 on the sun's vertical at larger Y, with PrevX and PrevY equal to the start
 * and a purely horizontal velocity.
 */
#include "rules/bodies.h"

namespace swarm {

void PlaceMarsAndJupiter(World& w) {
  Agent& mars = w.AgentTable[0];
  mars.X = w.SunX;
  // With SunY 500, Mars starts at Y ≈ 617.9.
  mars.Y = w.SunY + 50 + w.SunY * 0.1357142857142857_r;
  mars.PrevX = mars.X;
  mars.PrevY = mars.Y;
  mars.DX = -2.844_r;
  mars.DY = 0;

  Agent& jupiter = w.AgentTable[1];
  jupiter.X = w.SunX;
  jupiter.Y = w.SunY + 50 + w.SunY * 0.6871428571428572_r;
  jupiter.PrevX = jupiter.X;
  jupiter.PrevY = jupiter.Y;
  jupiter.DX = -1.54_r;
  jupiter.DY = 0;
}

}  // namespace swarm
