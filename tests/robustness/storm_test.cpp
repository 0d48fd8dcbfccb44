// Numeric storms: every rule under every space with the settings at their
// extremes, with and without stereo, while some agents are thrown to the edge of
// the 80-bit range, to infinity or to NaN. The sanitizer build runs these to show
// that no input leads to undefined behaviour or a fault; the longest step is
// printed (speed is measured in bench/, not asserted here).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>

#include "robustness/rig.h"

namespace swarm::test {
namespace {

struct Phase {
  int32_t population, sight, independence, variance, launch;
  bool stereo;
  int32_t steps;
};

// Small flocks run long; the largest runs a few steps, which already visits every pair many times.
constexpr Phase kPhases[] = {
    {3, 1, 1, 200, 5000, false, 150},   {3, 800, 2000, 200, 5000, true, 150},
    {3, 800, 1, 200, 1, false, 150},    {3, 1, 2000, 0, 5000, true, 150},
    {700, 800, 1, 200, 5000, false, 4}, {700, 1, 2000, 200, 5000, true, 4},
};

constexpr const char* kLaunches[] = {"ButtonLaunchAsteroidsFromMars", "ButtonLaunchAsteroidsFromJupiter",
                                     "ButtonLaunchAsteroidsFromRadius", "ButtonLaunchAsteroidsFromTop"};

// Agents at the ends of the number line: beyond any world, infinite, not a number.
void Throw(World& w, int32_t phase) {
  constexpr Real kInf = std::numeric_limits<Real>::infinity();
  constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();
  constexpr Real kMax = std::numeric_limits<Real>::max();
  Agent& a = w.AgentTable[phase % 3];
  Agent& b = w.AgentTable[(phase + 1) % 3];
  switch (phase % 4) {
    case 0:
      a.X = 1e4000L;
      a.DX = -kMax;
      b.DY = 1e300L;
      break;
    case 1:
      a.DX = kNaN;
      b.X = -kInf;
      break;
    case 2:
      a.DX = kInf;
      a.DY = -kInf;
      b.Z = kNaN;
      break;
    default:
      a.X = kNaN;
      a.Y = kNaN;
      b.DX = 1e-4950L;  // below the smallest normal
      break;
  }
}

class Storm : public ::testing::TestWithParam<int32_t> {};

TEST_P(Storm, ExtremeSettingsUnderEverySpace) {
  const int32_t rule = GetParam();
  Rig rig(1280, 1024, static_cast<uint32_t>(rule) + 1);
  Controller& f = rig.form;
  World& w = rig.w();
  int64_t steps = 0;
  double longestMs = 0;
  std::string longestAt;
  for (int32_t space = 0; space < 6; ++space) {
    int32_t phaseIndex = 0;
    for (const Phase& p : kPhases) {
      // The rule first: choosing it reconfigures several controls, which the phase then overrides.
      f.Radio("RadioGroupRules").SetItemIndex(-1);
      f.Radio("RadioGroupRules").SetItemIndex(rule);
      f.Radio("RadioGroupSpace").SetItemIndex(space);
      f.Radio("RadioGroupColor").SetItemIndex(p.stereo ? 11 : (rule + space + phaseIndex) % 14);
      f.Radio("RadioGroupAgentViz").SetItemIndex((space + phaseIndex) % 4);
      f.Bar("TrackBarPopulation").SetPosition(p.population);
      f.Bar("TrackBarRadius").SetPosition(p.sight);
      f.Bar("TrackBarIndependence").SetPosition(p.independence);
      f.Bar("TrackBarVariance").SetPosition(p.variance);
      f.Bar("TrackBarLaunchVelocity").SetPosition(p.launch);
      f.Bar("TrackBarColorRange").SetPosition(phaseIndex % 2 ? 0 : 10000);
      f.Btn(kLaunches[(space + phaseIndex) % 4]).Click();
      f.Btn("ButtonFollowRandomAgent").Click();
      Throw(w, space + phaseIndex);
      const int32_t countBefore = w.IterationCount;
      for (int32_t s = 0; s < p.steps; ++s) {
        const auto start = std::chrono::steady_clock::now();
        f.DoStep();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms > longestMs) {
          longestMs = ms;
          longestAt = "space " + std::to_string(space) + ", population " + std::to_string(p.population);
        }
        // Halfway, the flock is pushed again, and the probe reads whatever it holds now.
        if (s == p.steps / 2) {
          Throw(w, space + phaseIndex + 1);
          f.ProbeAgent(0);
        }
      }
      // Whatever the agents held, every step ran and counted, and the settings held.
      const std::string at = "space " + std::to_string(space) + ", phase " + std::to_string(phaseIndex);
      EXPECT_EQ(static_cast<int64_t>(w.IterationCount) - countBefore, p.steps) << at;
      EXPECT_EQ(w.Population, p.population) << at;
      EXPECT_EQ(w.SightRadius, p.sight) << at;
      EXPECT_EQ(w.SpaceMode, space) << at;
      steps += p.steps;
      ++phaseIndex;
    }
    // Whatever the agents hold now, a full redraw must cope too.
    f.RedrawAllNow();
  }
  // The redraw painted the world: the background is no longer the untouched canvas everywhere.
  const QImage& image = rig.canvas.Image();
  ASSERT_EQ(image.width(), w.WorldWidth);
  bool painted = false;
  for (int y = 0; y < image.height() && !painted; y += 7) {
    for (int x = 0; x < image.width() && !painted; x += 7) painted = image.pixel(x, y) != image.pixel(0, 0);
  }
  EXPECT_TRUE(painted) << "a full redraw after the storm left a single colour";
  std::printf("storm rule %d: %lld steps, longest step %.2f ms (%s)\n", rule, static_cast<long long>(steps),
              longestMs, longestAt.c_str());
}

INSTANTIATE_TEST_SUITE_P(Rules, Storm, ::testing::Range(0, 23),
                         [](const auto& info) { return "rule_" + std::to_string(info.param); });

}  // namespace
}  // namespace swarm::test
