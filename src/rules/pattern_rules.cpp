// Rules 10 to 15: traffic waves, four clusters, a fixed figure, a speed chase
// and a ring around the cursor.
#include <array>
#include <cmath>

#include "num/real_math.h"
#include "rules/rule_blocks.h"
#include "rules/steering.h"

namespace swarm {
namespace {

// Rule 10: seek as rule 6, then regulate the speed by the gap to the agent ahead.
void TrafficWave(World& w, int32_t a) {
  Agent& me = w.AgentTable[a];
  SeekAssignedTarget(w, a);
  const int32_t j = WrapIndex(w, a + 1);
  me.LeaderIndex = j;
  me.HeadwayNow = DistanceBetween(w, a, j);
  // The same change in both branches (a widening gap slows the agent); only
  // the clamp that follows differs.
  const Real change = (static_cast<Real>(me.HeadwayPrev) - me.HeadwayNow) * 0.001_r;
  if (me.HeadwayNow >= me.HeadwayPrev) {
    SetSpeed(me, Speed(me) + change);
    if (Speed(me) > 0.5_r) SetSpeed(me, 0.5_r);
  } else if (me.HeadwayNow < me.HeadwayPrev) {
    SetSpeed(me, Speed(me) + change);
    if (Speed(me) < 0.01_r) SetSpeed(me, 0.01_r);
  }
  me.HeadwayPrev = me.HeadwayNow;
}

// Rule 11: seek the centre of the quarter of a 1680 x 1050 area the agent is
// in. On a dividing line nothing is set and the previous agent's sums steer.
void SeekFourPoints(World& w, int32_t a) {
  const Agent& me = w.AgentTable[a];
  const bool left = me.X<840, right = me.X> 840;
  const bool top = me.Y<525, bottom = me.Y> 525;
  Real tx = 0, ty = 0;
  bool aimed = true;
  if (left && top) {
    tx = 420, ty = 262.5_r;
  } else if (left && bottom) {
    tx = 420, ty = 787.5_r;
  } else if (right && top) {
    tx = 1260, ty = 262.5_r;
  } else if (right && bottom) {
    tx = 1260, ty = 787.5_r;
  } else {
    aimed = false;
  }
  if (aimed) {
    w.SumDX = static_cast<double>(tx - me.X);
    w.SumDY = static_cast<double>(ty - me.Y);
  }
  w.NeighborCount = 1;
  BlendWithOwnVelocity(w, a);
  SteerToAverage(w, a);
}

// Rule 12: hold the nearest neighbour at about SightRadius. At exactly that
// distance nothing is set and the previous agent's sums steer.
void KeepRadiusFromNearest(World& w, int32_t a) {
  const Agent& me = w.AgentTable[a];
  const Agent& n = w.AgentTable[NearestNeighbor(w, a)];
  const double d = w.NearestDistance;
  if (w.SightRadius < d) {
    w.SumDX = static_cast<double>(n.X - me.X);
    w.SumDY = static_cast<double>(n.Y - me.Y);
  }
  if (w.SightRadius > d) {
    w.SumDX = static_cast<double>(me.X - n.X);
    w.SumDY = static_cast<double>(me.Y - n.Y);
  }
  w.NeighborCount = 1;
  BlendWithOwnVelocity(w, a);
  SteerToAverage(w, a);
}

// The point of the figure for agent index a. The tangent (not a cosine) gives
// x, so some points land far outside the world.
struct FigurePoint {
  Real X, Y;
};

FigurePoint ComputeFigurePoint(int32_t a) {
  const Real angle = 20.0_r * a;
  return {Tan(angle) * 0.45_r * 512 + 840, Sin(angle) * 0.3_r * 512 + 525};
}

// The same points made once: a pure function of the index, the same bits. The
// table covers the default slots; beyond them (larger capacities) the point is
// computed each time, the same formula at the same cost per agent.
const FigurePoint& StoredFigurePoint(int32_t a) {
  static const std::array<FigurePoint, kDefaultSlotCount> points = [] {
    std::array<FigurePoint, kDefaultSlotCount> p{};
    for (int32_t i = 0; i < kDefaultSlotCount; ++i) p[i] = ComputeFigurePoint(i);
    return p;
  }();
  return points[a];
}

// Rule 13: place the successor on the figure by this agent's index, then seek it.
// The reference path computes the point every time; the fast path looks it up.
void SeekFigure(World& w, int32_t a) {
  const int32_t j = WrapIndex(w, a + 1);
  Agent& next = w.AgentTable[j];
  const FigurePoint p =
      w.BruteForceScan || a < 0 || a >= kDefaultSlotCount ? ComputeFigurePoint(a) : StoredFigurePoint(a);
  next.X = p.X;
  next.Y = p.Y;
  const Agent& me = w.AgentTable[a];
  SteerByOffset(w, a, next.X - me.X, next.Y - me.Y);
}

// Rule 14: flee a faster nearest neighbour, seek a slower or equally fast one.
void ChaseBySpeed(World& w, int32_t a) {
  const Agent& me = w.AgentTable[a];
  const Agent& n = w.AgentTable[NearestNeighbor(w, a)];
  if (Speed(n) > Speed(me)) {
    SteerByOffset(w, a, me.X - n.X, me.Y - n.Y);
  } else {
    SteerByOffset(w, a, n.X - me.X, n.Y - me.Y);
  }
}

// Rule 15: flee the cursor inside SightRadius (whole pixels), seek it from there on.
void RingAroundCursor(World& w, int32_t a) {
  const Agent& me = w.AgentTable[a];
  if (w.SightRadius > DistanceToCursor(w, a)) {
    SteerByOffset(w, a, me.X - w.CursorX, me.Y - w.CursorY);
  } else {
    SteerByOffset(w, a, w.CursorX - me.X, w.CursorY - me.Y);
  }
}

}  // namespace

void ApplyPatternRule(World& w, int32_t rule, int32_t a) {
  switch (rule) {
    case kRuleTrafficWaves:
      TrafficWave(w, a);
      break;
    case kRuleSeekFourPoints:
      SeekFourPoints(w, a);
      break;
    case kRuleKeepRadiusFromNearest:
      KeepRadiusFromNearest(w, a);
      break;
    case kRuleSeekFigure:
      SeekFigure(w, a);
      break;
    case kRuleChaseBySpeed:
      ChaseBySpeed(w, a);
      break;
    case kRuleRingAroundCursor:
      RingAroundCursor(w, a);
      break;
    default:
      break;
  }
}

}  // namespace swarm
