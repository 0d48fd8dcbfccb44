// Rules 16 to 22: the agents as test particles accelerated by fixed and moving
// bodies. No steering, no variation: the speed changes.
#include <cmath>

#include "rules/rule_blocks.h"

namespace swarm {
namespace {

// The velocity change that the bodies acting on one agent add up to. All
// distances are taken before the velocity changes.
struct Pull {
  Real X = 0;
  Real Y = 0;
};

// Adds the pull of a body at (bx, by) of strength gm (Gravitation times the
// mass factor; a negative strength pushes): gm / r^2 towards the body.
void AddBody(Pull& pull, const Agent& ag, Real bx, Real by, Real gm) {
  const Real dx = ag.X - bx;
  const Real dy = ag.Y - by;
  const Real r = Sqrt(dx * dx + dy * dy);
  const Real r3 = r * r * r;
  // An agent on the body has no direction to be pulled in; it would otherwise
  // take an infinite or NaN velocity and carry it into every later step.
  if (!(r3 > 0)) return;
  const Real f = gm / r3;
  if (!IsFinite(f)) return;
  pull.X += -f * dx;
  pull.Y += -f * dy;
}

void Apply(Agent& ag, const Pull& pull) {
  ag.DX += pull.X;
  ag.DY += pull.Y;
}

// Rules 20 and 21: the planets pull the asteroids but not each other.
void OrbitSystem(World& w, int32_t a, Real marsMass, Real jupiterMass) {
  Agent& me = w.AgentTable[a];
  const Real g = w.Gravitation;
  Pull pull;
  AddBody(pull, me, w.SystemSun.X, w.SystemSun.Y, g);
  if (a != 0 && a != 1) {
    const Agent& mars = w.AgentTable[0];
    const Agent& jupiter = w.AgentTable[1];
    AddBody(pull, me, mars.X, mars.Y, g * marsMass);
    AddBody(pull, me, jupiter.X, jupiter.Y, g * jupiterMass);
  }
  Apply(me, pull);
}

}  // namespace

void ApplyGravitationRule(World& w, int32_t rule, int32_t a) {
  Agent& me = w.AgentTable[a];
  const Real g = w.Gravitation;
  Pull pull;
  switch (rule) {
    case kRuleOrbitCursor:
      AddBody(pull, me, w.CursorX, w.CursorY, g);
      Apply(me, pull);
      break;
    case kRuleOrbitRepulsors:  // pushed by the four corners and the centre
      for (int k = 0; k < 4; ++k) AddBody(pull, me, w.RepulsorX[k], w.RepulsorY[k], -(0.1_r * g));
      AddBody(pull, me, w.SunX, w.SunY, -(0.1_r * g));
      Apply(me, pull);
      break;
    case kRuleOrbitOneSun:
      AddBody(pull, me, w.SingleSun.X, w.SingleSun.Y, g);
      Apply(me, pull);
      break;
    case kRuleOrbitTwinSuns:
      AddBody(pull, me, w.TwinSunA.X, w.TwinSunA.Y, g);
      AddBody(pull, me, w.TwinSunB.X, w.TwinSunB.Y, g);
      Apply(me, pull);
      break;
    case kRuleOrbitSunHeavyPlanets:
      OrbitSystem(w, a, 0.1_r, 0.3_r);
      break;
    case kRuleOrbitSunLightPlanets:
      OrbitSystem(w, a, 3.226836276e-7_r, 0.0007195616107787_r);
      break;
    case kRuleFallToEarth:  // the bottom edge is the Earth; the last 10 pixels are left alone
      if (me.Y < w.WorldHeight - 10) {
        const Real d = w.WorldHeight - me.Y;
        me.DY += g / (d * d);
      }
      break;
    default:
      break;
  }
}

}  // namespace swarm
