#include "rules/steering.h"

#include <cmath>

#include "num/real_math.h"
#include "rules/rule_blocks.h"
#include "sim/neighbour_grid.h"

namespace swarm {

int32_t NearestNeighbor(World& w, int32_t self) {
  // The bound is an integer: a later agent wins only when it is closer than
  // the whole-number part of the current choice.
  int64_t best = 10000;
  const Agent& me = w.AgentTable[self];
  auto consider = [&](int32_t i) {
    const Real d = ScanDistance(w, me, w.AgentTable[i]);
    if (best > d) {
      best = TruncToInt64(d);
      w.NearestIndex = i;
      w.NearestDistance = static_cast<double>(d);
    }
  };
  // The grid leaves out only agents that can neither beat nor tie the
  // choice, so the same loop over the rest picks the same agent.
  std::span<const int32_t> candidates;
  if (NearestCandidates(w, self, &candidates)) {
    for (const int32_t i : candidates) consider(i);
    return w.NearestIndex;
  }
  const int32_t n = LiveCount(w);
  for (int32_t i = 0; i < n; ++i) {
    if (i != self) consider(i);
  }
  return w.NearestIndex;
}

Real DistanceToCursor(const World& w, int32_t i) {
  const Agent& ag = w.AgentTable[i];
  const Real dx = ag.X - w.CursorX;
  const Real dy = ag.Y - w.CursorY;
  return static_cast<Real>(TruncToInt64(Sqrt(dx * dx + dy * dy)));
}

double DistanceBetween(const World& w, int32_t a, int32_t b) {
  const Agent& p = w.AgentTable[a];
  const Agent& q = w.AgentTable[b];
  const Real dx = p.X - q.X;
  const Real dy = p.Y - q.Y;
  return static_cast<double>(Sqrt(dx * dx + dy * dy));
}

void GatherNeighbors(World& w, int32_t self) {
  const Agent& me = w.AgentTable[self];
  const Real r = w.SightRadius;
  int32_t count = 0;
  double sumX = 0, sumY = 0;
  // The sums are rounded to double after every agent, so they must be taken
  // in index order whichever way the agents in sight are found.
  auto add = [&](const Agent& other) {
    ++count;
    // Added in extended precision, then rounded to double.
    sumX = static_cast<double>(sumX + other.DX);
    sumY = static_cast<double>(sumY + other.DY);
  };
  auto consider = [&](int32_t i) {
    const Agent& other = w.AgentTable[i];
    // A cube, not a sphere; depth is tested even outside stereo mode.
    if (r > Abs(other.X - me.X) && r > Abs(other.Y - me.Y) && r > Abs(other.Z - me.Z))
      add(other);
  };
  std::span<const int32_t> candidates;
  if (GatherCandidates(w, self, &candidates)) {
    // Agents well inside the cube need no exact test.
    for (const int32_t v : candidates) {
      if (v & 1) {
        consider(v >> 1);
      } else {
        add(w.AgentTable[v >> 1]);
      }
    }
  } else {
    const int32_t n = LiveCount(w);
    for (int32_t i = 0; i < n; ++i) {
      if (i != self) consider(i);
    }
  }
  w.NeighborCount = count;
  w.SumDX = sumX;
  w.SumDY = sumY;
}

void BlendWithOwnVelocity(World& w, int32_t self) {
  const Agent& me = w.AgentTable[self];
  const int64_t weight = static_cast<int64_t>(w.NeighborCount) + w.Independence;
  if (weight == 0) {
    // Only reachable with an Independence outside its slider's range: there
    // is nothing to average, so fall through to the substitute below.
    w.AvgDX = 0;
    w.AvgDY = 0;
  } else {
    w.AvgDX = static_cast<double>((w.Independence * me.DX + w.SumDX) / weight);
    w.AvgDY = static_cast<double>((w.Independence * me.DY + w.SumDY) / weight);
  }
  // Keeps atan2 away from (0, 0): an agent with nothing to follow and no
  // velocity turns to a quarter of pi.
  if (w.AvgDX == 0) w.AvgDX = 0.00001;
  if (w.AvgDY == 0) w.AvgDY = 0.00001;
}

void SteerToAverage(World& w, int32_t self) {
  Agent& me = w.AgentTable[self];
  const int32_t a = RandomInt(w, static_cast<int32_t>(static_cast<int64_t>(w.Variance) + 1));
  const Real variation = (a - w.Variance * 0.5_r) * 0.001_r;
  const Real heading = Atan2(static_cast<Real>(w.AvgDY), static_cast<Real>(w.AvgDX)) + variation;
  const Real s = Speed(me);
  Real sin_h, cos_h;
  SinCos(heading, sin_h, cos_h);
  me.DX = cos_h * s;
  me.DY = sin_h * s;
}

void SteerByOffset(World& w, int32_t self, Real ox, Real oy) {
  w.SumDX = static_cast<double>(ox);
  w.SumDY = static_cast<double>(oy);
  w.NeighborCount = 1;
  BlendWithOwnVelocity(w, self);
  SteerToAverage(w, self);
}

}  // namespace swarm
