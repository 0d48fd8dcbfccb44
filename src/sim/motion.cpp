/*
 * Moves one agent by its velocity and applies the SpaceMode topology. Bounded space reflects the
 * velocity, toroidal space jumps to the opposite edge, and infinite space does nothing. The three
 * evolve modes replace an agent that left the x/y rectangle, counting it in EvolvedCount. Callers
 * run MoveAgent, draw from the still-kept previous position, and then CommitMove.
 * BounceOffObstacles reflects velocity near the edges of visible obstacles.
 */
#include "sim/motion.h"

#include <cmath>

namespace swarm {

namespace {

// Only x and y are checked, so leaving the depth range never triggers re-entry.
bool Outside(const World& w, const Agent& ag) {
  return ag.X < 0 || ag.X > w.WorldWidth || ag.Y < 0 || ag.Y > w.WorldHeight;
}

// A newcomer of the clockwise evolve spaces: below the centre, moving left.
void ReenterBelowCentre(World& w, Agent& ag) {
  ag.X = w.SunX;
  // A draw of 350 with Population 700 gives fraction 0.5, so Y becomes SunY + 50 + 0.5 * SunY.
  const Real fraction = static_cast<Real>(RandomInt(w, w.Population)) / w.Population;
  ag.Y = w.SunY + 50 + fraction * w.SunY;
  ag.PrevX = ag.X;
  ag.PrevY = ag.Y;
  ag.DY = 0;
}

// The count wraps like the 32-bit integer it is instead of overflowing.
void CountNewcomer(World& w) { w.EvolvedCount = static_cast<int32_t>(static_cast<uint32_t>(w.EvolvedCount) + 1u); }

}  // namespace

void MoveAgent(World& w, int32_t a) {
  Agent& ag = w.AgentTable[a];
  ag.X = ag.X + ag.DX;
  ag.Y = ag.Y + ag.DY;
  if (w.Stereo3D) ag.Z = ag.Z + ag.DZ;

  switch (w.SpaceMode) {
    case kSpaceBounded:  // The agent stays outside until its reversed velocity brings it back.
      if (ag.X > w.WorldWidth || ag.X < 0) ag.DX = -ag.DX;
      if (ag.Y > w.WorldHeight || ag.Y < 0) ag.DY = -ag.DY;
      if (w.Stereo3D && (ag.Z > w.WorldHeight || ag.Z < 0)) ag.DZ = -ag.DZ;
      break;
    case kSpaceToroidal:  // The overshoot is dropped.
      if (ag.X > w.WorldWidth) ag.X = 0;
      if (ag.X < 0) ag.X = w.WorldWidth;
      if (ag.Y > w.WorldHeight) ag.Y = 0;
      if (ag.Y < 0) ag.Y = w.WorldHeight;
      if (w.Stereo3D) {
        if (ag.Z > w.WorldHeight) ag.Z = 0;
        if (ag.Z < 0) ag.Z = w.WorldHeight;
      }
      break;
    case kSpaceInfinite:
      break;
    case kSpaceEvolveRan:
      if (Outside(w, ag)) {
        CountNewcomer(w);
        ag.X = RandomInt(w, w.WorldWidth) - 1;
        ag.Y = RandomInt(w, w.WorldHeight) - 1;
        ag.PrevX = ag.X;
        ag.PrevY = ag.Y;
        // Y's draw is taken before X's, so the components reach up to about 2.5 pixels per step.
        ag.DY = (RandomInt(w, 1000) - 500) * 0.005_r;
        ag.DX = (RandomInt(w, 1000) - 500) * 0.005_r;
      }
      break;
    case kSpaceEvolveCW:  // A small whole-number speed to the left.
      if (Outside(w, ag)) {
        CountNewcomer(w);
        ReenterBelowCentre(w, ag);
        // The value is truncated toward zero, and its magnitude is then sent leftward: a draw of
        // 100 gives -2, so DX = -2.
        const int64_t t = TruncToInt64((RandomInt(w, 1000) - 500) * 0.005_r);
        ag.DX = -static_cast<Real>(t < 0 ? -t : t);
      }
      break;
    case kSpaceEvolveLV:  // Leaves at the launch speed.
      if (Outside(w, ag)) {
        CountNewcomer(w);
        ReenterBelowCentre(w, ag);
        ag.DX = -w.LaunchSpeed;
      }
      break;
    default:
      break;
  }

}

// Only x and y are remembered. PrevZ is left as it was.
void CommitMove(World& w, int32_t a) {
  Agent& ag = w.AgentTable[a];
  ag.PrevX = ag.X;
  ag.PrevY = ag.Y;
}

void BounceOffObstacles(World& w, int32_t a) {
  Agent& ag = w.AgentTable[a];
  for (const Obstacle& o : w.Obstacles) {
    if (!o.Visible) continue;
    const Real l = o.Left, t = o.Top, r = o.Left + o.Width, b = o.Top + o.Height;
    const Real x = ag.X, y = ag.Y;
    // The obstacles are tested in turn, so an agent inside the bands of two obstacles has a
    // component flipped twice and keeps its direction.
    if (((0 < x - l && x - l < 10) || (-10 < x - r && x - r < 0)) && t < y && y < b) ag.DX = -ag.DX;
    if (((0 < y - t && y - t < 10) || (-10 < y - b && y - b < 0)) && l < x && x < r) ag.DY = -ag.DY;
  }
}

}  // namespace swarm
