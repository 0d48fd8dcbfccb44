/*
 * Builds a world and places it: the constructor holds the capacity to its range and sizes the
 * agent table and neighbour grid from it once, RandomInt draws from the world's generator,
 * WrapIndex rings indices over the live agents, and PlaceWorld lays out everything that follows
 * from the world's size.
 */
#include "sim/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "num/real_math.h"

namespace swarm {

// MaxAgents is declared before AgentTable, so it is already clamped here: 500 gives 1000 slots,
// 5000 gives 5000.
World::World(int32_t maxAgents)
    : MaxAgents(std::clamp(maxAgents, kMinCapacity, kMaxCapacity)),
      AgentTable(static_cast<size_t>(SlotCountFor(MaxAgents))) {
  Grid.SizeFor(SlotCount());
}

int32_t RandomInt(World& w, int32_t n) {
  // Returning before Next() leaves the generator's sequence untouched.
  if (n == 0) return 0;
  const int64_t r = w.Rng.Next();
  // r is never negative, so for n > 0 the remainder lies in 0..n-1.
  return static_cast<int32_t>(r % n);
}

int32_t WrapIndex(const World& w, int32_t i) {
  const int64_t p = w.Population;
  // The second modulo catches remainders C++ leaves negative: with population 300, i = -301 gives
  // -1, then 299.
  return static_cast<int32_t>(((static_cast<int64_t>(i) + p) % p + p) % p);
}

void PlaceWorld(World& w, int32_t width, int32_t height) {
  w.WorldWidth = width;
  w.SunX = width / 2;
  w.CursorX = width / 2;
  w.WorldHeight = height;
  w.SunY = height / 2;
  w.CursorY = height / 2;
  w.RepulsorX = {20, width - 20, 20, width - 20};
  w.RepulsorY = {20, 20, height - 20, height - 20};

  w.SingleSun.X = width / 2;
  w.SingleSun.Y = height / 2;
  w.TwinSunA.X = (2 * width) / 5;
  w.TwinSunA.Y = height / 2;
  w.TwinSunB.X = (3 * width) / 5;
  w.TwinSunB.Y = height / 2;
  w.SystemSun.X = width / 2;
  w.SystemSun.Y = height / 2;
  // The orbit markers' angles follow IterationCount; at start-up it is 0, so both sit directly
  // right of the sun.
  const Real angleA = w.IterationCount * 0.004387889425186485_r;
  const Real angleB = w.IterationCount * 0.0012843565373747752_r;
  Real sinA, cosA, sinB, cosB;
  SinCos(angleA, sinA, cosA);
  SinCos(angleB, sinB, cosB);
  w.OrbitMarkerA.X = w.SystemSun.X + cosA * height * 0.11395_r;
  w.OrbitMarkerA.Y = w.SystemSun.Y + sinA * height * 0.11395_r;
  w.OrbitMarkerB.X = w.SystemSun.X + cosB * height * 0.3893_r;
  w.OrbitMarkerB.Y = w.SystemSun.Y + sinB * height * 0.3893_r;
}

}  // namespace swarm
