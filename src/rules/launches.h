// Launching asteroids into the orbit scenarios, and the world's side of the
// orbit timer. Only agents 2 to Population - 1 are launched (0 and 1 are Mars
// and Jupiter); of them only X, Y, PrevX, PrevY, DX and DY are written.
//
// The launches leave the screen alone: the caller redraws everything just
// before a launch, as the display must show the agents where they stood.
#pragma once

#include <array>
#include <cstdint>

#include "sim/world.h"

namespace swarm {

enum class LaunchSite {
  kMars,     // a ring of radius 10 around agent 0
  kJupiter,  // a ring of radius 20 around agent 1
  kRadius,   // a vertical line below the sun, moving towards -x
};

void LaunchFromMars(World& w);
void LaunchFromJupiter(World& w);
void LaunchFromRadius(World& w);
void LaunchFromTop(World& w);
void LaunchFromCursor(World& w);

// The launch of the given site: the orbit timer's launches. The launch button
// and the cursor gesture call LaunchFromTop and LaunchFromCursor directly.
void Launch(World& w, LaunchSite site);

// One part of an orbit-timer tick, carried out by the controller in field order.
struct OrbitStage {
  bool Launch = false;                  // launch from Site, after setting the launch-velocity slider
  int32_t LaunchVelocity = 0;           // TrackBarLaunchVelocity position, thousandths
  LaunchSite Site = LaunchSite::kMars;  // where the launch starts
  bool SetIndependence = false;         // set the independence slider before choosing the rule
  int32_t Independence = 0;             // TrackBarIndependence position
  int32_t Rule = 0;                     // RadioGroupRules item chosen at the end of the stage
};

// What a tick of the orbit timer does after the space and population controls are set.
struct OrbitTickPlan {
  int32_t ColorItem = 1;               // RadioGroupColor item, set before the stages
  int32_t StageCount = 0;              // 1, or 2 when the first draw of 0 was redrawn into a radius launch
  std::array<OrbitStage, 2> Stages{};  // Stages[0 .. StageCount - 1]
};

// The world's part of TimerOrbitsTimer, to run after "Infinite" space and
// population 700 are set: the "Next" ring of targets, then every random draw
// of the tick in its order (scenario, colour, variant, the redrawn scenario,
// the independence). The controls operated later in the tick draw nothing
// from the generator, so drawing everything here keeps the sequence.
OrbitTickPlan PlanOrbitTick(World& w);

}  // namespace swarm
