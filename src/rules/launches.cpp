#include "rules/launches.h"

#include <cmath>

#include "num/real_math.h"
#include "rules/follow.h"
#include "rules/rule_blocks.h"

namespace swarm {
namespace {

// Every launch starts the colour time afresh. False when there is no
// population to launch.
bool StartLaunch(World& w) {
  if (w.Population < 1) return false;
  w.ColorClock = w.IterationCount / w.Population + 400;
  return true;
}

void Place(Agent& ag, Real x, Real y, Real dx, Real dy) {
  ag.X = x;
  ag.Y = y;
  ag.PrevX = x;
  ag.PrevY = y;
  ag.DX = dx;
  ag.DY = dy;
}

// Agents leave a ring of radius r around (cx, cy) radially at four times the launch speed.
void LaunchRing(World& w, Real cx, Real cy, Real r) {
  if (!StartLaunch(w)) return;
  const int32_t n = LiveCount(w);
  for (int32_t i = 2; i < n; ++i) {
    const Real theta = (static_cast<Real>(i) / w.Population) * 360 * kPi / 180;
    Real sin_t, cos_t;
    SinCos(theta, sin_t, cos_t);
    Place(w.AgentTable[i], cx + r * cos_t, cy + r * sin_t, cos_t * w.LaunchSpeed * 4, sin_t * w.LaunchSpeed * 4);
  }
}

}  // namespace

void LaunchFromMars(World& w) {
  const Agent& mars = w.AgentTable[0];
  LaunchRing(w, mars.X, mars.Y, 10);
}

void LaunchFromJupiter(World& w) {
  const Agent& jupiter = w.AgentTable[1];
  LaunchRing(w, jupiter.X, jupiter.Y, 20);
}

void LaunchFromCursor(World& w) { LaunchRing(w, w.CursorX, w.CursorY, 20); }

void LaunchFromRadius(World& w) {
  if (!StartLaunch(w)) return;
  const int32_t n = LiveCount(w);
  for (int32_t i = 2; i < n; ++i) {
    Place(w.AgentTable[i], w.SunX, w.SunY + 50 + (static_cast<Real>(i) / w.Population) * w.SunY,
          -w.LaunchSpeed, 0);
  }
}

void LaunchFromTop(World& w) {
  if (!StartLaunch(w)) return;
  const int32_t n = LiveCount(w);
  for (int32_t i = 2; i < n; ++i) {
    Place(w.AgentTable[i], (static_cast<Real>(w.WorldWidth) / w.Population) * i, 0, 0, w.LaunchSpeed);
  }
}

void Launch(World& w, LaunchSite site) {
  switch (site) {
    case LaunchSite::kMars:
      LaunchFromMars(w);
      break;
    case LaunchSite::kJupiter:
      LaunchFromJupiter(w);
      break;
    case LaunchSite::kRadius:
      LaunchFromRadius(w);
      break;
  }
}

OrbitTickPlan PlanOrbitTick(World& w) {
  // Colour items by the colour draw: speed, time, direction and tag schemes.
  constexpr std::array<int32_t, 8> kColorItems = {kColorSpeedSpectrum,     kColorSpeedGrays,
                                                  kColorTimeSpectrumSync,  kColorTimeGraysSync,
                                                  kColorDirectionSpectrum, kColorDirectionGrays,
                                                  kColorTagSpectrum,       kColorTagGrays};
  // Scenarios 1 to 3 by the variant draw: launch velocity, site and rule.
  constexpr std::array<std::array<int32_t, 3>, 3> kVelocities = {
      {{400, 900, 1400}, {500, 1400, 400}, {1600, 1600, 1600}}};
  constexpr std::array<LaunchSite, 3> kSites = {LaunchSite::kMars, LaunchSite::kJupiter, LaunchSite::kRadius};
  constexpr std::array<int32_t, 3> kRules = {kRuleOrbitOneSun, kRuleOrbitTwinSuns, kRuleOrbitSunHeavyPlanets};

  AssignTargetsNext(w);
  int32_t a = RandomInt(w, 4);
  const int32_t b = RandomInt(w, 8);
  const int32_t c = RandomInt(w, 3);

  OrbitTickPlan plan;
  plan.ColorItem = kColorItems[b];
  if (a == 0) {
    // Seek the ring of targets; the third variant launches nothing here but
    // picks one of the orbit scenarios to follow in the same tick.
    OrbitStage& seek = plan.Stages[plan.StageCount++];
    if (c == 2) {
      a = RandomInt(w, 3) + 1;
    } else {
      seek.Launch = true;
      seek.LaunchVelocity = 1500;
      seek.Site = c == 0 ? LaunchSite::kMars : LaunchSite::kJupiter;
    }
    seek.SetIndependence = true;
    seek.Independence = RandomInt(w, 4) * 100 + 500;
    seek.Rule = kRuleSeekAssigned;
  }
  if (a >= 1) {
    OrbitStage& orbit = plan.Stages[plan.StageCount++];
    orbit.Launch = true;
    orbit.LaunchVelocity = kVelocities[a - 1][c];
    orbit.Site = kSites[c];
    orbit.Rule = kRules[a - 1];
  }
  return plan;
}

}  // namespace swarm
