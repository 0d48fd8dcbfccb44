/*
 * Tests the launch routines and the orbit-timer planner on Scene worlds. A parameterised test
 * checks each ring launch: agents from index 2 up to the population sit on a circle around the
 * site and move radially outward, while Mars in slot 0, Jupiter in slot 1, fields the launch does
 * not set, and slots beyond the population keep their values. Other tests check that Launch by
 * site matches the direct functions, check the radius and top launches, and predict
 * PlanOrbitTick's plan by replaying its random draws on a copy of the generator.
 */
#include "rules/launches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <ostream>
#include <set>
#include <utility>

#include "rules/rules_scene.h"
#include "support/case_name.h"

namespace swarm::test {
namespace {

constexpr double kPi = std::numbers::pi;

// The launch function under test, with the centre and radius its ring is expected to have.
struct RingCase {
  void (*launch)(World&);
  double cx, cy, radius;
};
// Shown in test names and failures in place of the bytes of the case.
void PrintTo(const RingCase& c, std::ostream* os) { *os << "ring at " << c.cx << "," << c.cy << " radius " << c.radius; }


class RingLaunchTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingLaunchTest, AgentsLeaveTheRingOutwardAtFourTimesTheLaunchSpeed) {
  const RingCase& c = GetParam();
  auto w = Scene(300);
  Put(*w, 0, 450, 561, -2.844L, 0);  // Mars
  Put(*w, 1, 450, 809, -1.54L, 0);   // Jupiter
  // The cursor is moved away from the other sites so the cursor ring has its own centre at 300,
  // 200.
  w->CursorX = 300;
  w->CursorY = 200;
  w->LaunchSpeed = 1.5L;
  // With population 300, ColorClock is expected to be 1234 / 300 + 400 in integer division, which
  // is 404.
  w->IterationCount = 1234;
  // Agent 7's Z, Color and Target are not set by a launch, and the test checks afterwards that
  // they are unchanged.
  w->AgentTable[7].Z = 77;
  w->AgentTable[7].Color = 0x123456;
  w->AgentTable[7].Target = 9;
  // Slot 300 is the first one past a 300-agent population.
  w->AgentTable[300].X = -5;  // a slot beyond the population

  c.launch(*w);

  EXPECT_EQ(w->ColorClock, 1234 / 300 + 400);
  // These are the first launched agent, the middle one and the last. At i = 150, theta is pi, so X
  // is expected at cx minus the radius.
  for (int32_t i : {2, 150, 299}) {
    const Agent& ag = w->AgentTable[i];
    const double theta = 2 * kPi * i / 300;
    EXPECT_NEAR(static_cast<double>(ag.X), c.cx + c.radius * std::cos(theta), 1e-12) << i;
    EXPECT_NEAR(static_cast<double>(ag.Y), c.cy + c.radius * std::sin(theta), 1e-12) << i;
    EXPECT_EQ(ag.PrevX, ag.X);
    EXPECT_EQ(ag.PrevY, ag.Y);
    // Launch speed 1.5 times 4 gives 6.
    EXPECT_NEAR(static_cast<double>(ag.DX), 6 * std::cos(theta), 1e-12);  // radially out, speed 6
    EXPECT_NEAR(static_cast<double>(ag.DY), 6 * std::sin(theta), 1e-12);
  }
  // Mars, Jupiter, other fields and slots beyond the population stay.
  EXPECT_EQ(w->AgentTable[0].X, 450);
  EXPECT_EQ(w->AgentTable[0].DX, -2.844L);
  EXPECT_EQ(w->AgentTable[1].Y, 809);
  EXPECT_EQ(w->AgentTable[7].Z, 77);
  EXPECT_EQ(w->AgentTable[7].Color, 0x123456);
  EXPECT_EQ(w->AgentTable[7].Target, 9);
  EXPECT_EQ(w->AgentTable[300].X, -5);
}

INSTANTIATE_TEST_SUITE_P(Sites, RingLaunchTest,
                         ::testing::Values(RingCase{LaunchFromMars, 450, 561, 10},
                                           RingCase{LaunchFromJupiter, 450, 809, 20},
                                           RingCase{LaunchFromCursor, 300, 200, 20}),
                         [](const auto& info) {
                           // The case name comes from comparing function pointers, and any launch
                           // other than Mars or Jupiter is named "cursor".
                           const auto launch = info.param.launch;
                           return std::string(launch == LaunchFromMars      ? "Mars"
                                              : launch == LaunchFromJupiter ? "Jupiter"
                                                                            : "cursor");
                         });

// The orbit timer launches through its plan's site.
TEST(Launch, BySiteIsTheSitesLaunch) {
  // sites and direct are parallel arrays, so k picks a site and its matching function. All 300
  // slots are compared, including 0 and 1.
  const LaunchSite sites[] = {LaunchSite::kMars, LaunchSite::kJupiter, LaunchSite::kRadius};
  void (*const direct[])(World&) = {LaunchFromMars, LaunchFromJupiter, LaunchFromRadius};
  for (int k = 0; k < 3; ++k) {
    auto bySite = Scene(300);
    auto byName = Scene(300);
    Launch(*bySite, sites[k]);
    direct[k](*byName);
    for (int32_t i = 0; i < 300; ++i) {
      EXPECT_EQ(bySite->AgentTable[i].X, byName->AgentTable[i].X) << k << " " << i;
      EXPECT_EQ(bySite->AgentTable[i].DY, byName->AgentTable[i].DY) << k << " " << i;
    }
  }
}

TEST(Launch, FromRadiusLinesUpBelowTheSun) {
  auto w = Scene(300);
  w->LaunchSpeed = 1.4L;
  LaunchFromRadius(*w);
  for (int32_t i : {2, 299}) {
    const Agent& ag = w->AgentTable[i];
    EXPECT_EQ(ag.X, 450);
    // The agents form a vertical line below the sun. For example, i = 2 gives y = 503 and i = 299
    // gives y = 948.5.
    EXPECT_NEAR(static_cast<double>(ag.Y), 500 + 450.0 * i / 300, 1e-12);
    EXPECT_EQ(ag.DX, -1.4L);
    EXPECT_EQ(ag.DY, 0);
    EXPECT_EQ(ag.PrevY, ag.Y);
  }
}

TEST(Launch, FromTopMakesARowFallingStraightDown) {
  auto w = Scene(300);
  w->LaunchSpeed = 0.1L;
  LaunchFromTop(*w);
  for (int32_t i = 2; i < 300; ++i) {
    const Agent& ag = w->AgentTable[i];
    // With 300 agents the row spans the 900-wide world at 3 units per index.
    ASSERT_NEAR(static_cast<double>(ag.X), 3.0 * i, 1e-12) << i;  // 6, 9, ..., 897
    ASSERT_EQ(ag.Y, 0);
    ASSERT_EQ(ag.DX, 0);
    ASSERT_EQ(ag.DY, 0.1L);
  }
}

// With population 3, only agent 2 is launched, around Mars at 100, 100 with theta = 4 pi / 3. Slot
// 3 lies past the population and keeps its values.
TEST(Launch, PopulationThreeLaunchesAgentTwoAlone) {
  auto w = Scene(3);
  Put(*w, 0, 100, 100, 1, 1);
  Put(*w, 1, 200, 200, 2, 2);
  Put(*w, 3, 7, 7, 3, 3);
  LaunchFromMars(*w);
  const double theta = 2 * kPi * 2 / 3;
  EXPECT_NEAR(static_cast<double>(w->AgentTable[2].X), 100 + 10 * std::cos(theta), 1e-12);
  EXPECT_EQ(w->AgentTable[0].DX, 1);
  EXPECT_EQ(w->AgentTable[1].X, 200);
  EXPECT_EQ(w->AgentTable[3].X, 7);
  EXPECT_EQ(w->AgentTable[3].DX, 3);
}

// The scenario table: (scenario, variant) -> slider position, site and rule.
struct Scenario {
  int32_t velocity;
  LaunchSite site;
  int32_t rule;
};
// Keys are (scenario a, variant c) for scenarios 1 to 3. Scenario 0 is checked separately in the
// test below.
const std::map<std::pair<int, int>, Scenario> kScenarios = {
    {{1, 0}, {400, LaunchSite::kMars, 18}},     {{1, 1}, {900, LaunchSite::kJupiter, 18}},
    {{1, 2}, {1400, LaunchSite::kRadius, 18}},  {{2, 0}, {500, LaunchSite::kMars, 19}},
    {{2, 1}, {1400, LaunchSite::kJupiter, 19}}, {{2, 2}, {400, LaunchSite::kRadius, 19}},
    {{3, 0}, {1600, LaunchSite::kMars, 20}},    {{3, 1}, {1600, LaunchSite::kJupiter, 20}},
    {{3, 2}, {1600, LaunchSite::kRadius, 20}},
};
// Indexed by the draw b, taken modulo 8.
constexpr int32_t kColourItems[8] = {1, 2, 3, 4, 7, 8, 12, 13};

void ExpectOrbitStage(const OrbitStage& s, const Scenario& e) {
  EXPECT_TRUE(s.Launch);
  EXPECT_EQ(s.LaunchVelocity, e.velocity);
  EXPECT_EQ(s.Site, e.site);
  EXPECT_FALSE(s.SetIndependence);
  EXPECT_EQ(s.Rule, e.rule);
}

// The copy g replays the planner's draws in the same order: a modulo 4, b modulo 8, c modulo 3.
// When a is 0 there are extra draws: a next scenario from 1 to 3 only if c is 2, then the
// independence, which is 500, 600, 700 or 800. For example, a = 0 and c = 2 with a next draw of 1
// gives next = 2, so the second stage is (2, 2): velocity 400, radius site, rule 19.
TEST(OrbitTick, DrawsInOrderAndFollowsTheScenarioTable) {
  std::set<std::pair<int, int>> seen;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    auto w = Scene(700);
    w->Rng.Seed(seed);
    Generator g = w->Rng;
    const int a = static_cast<int>(g.Next() % 4);
    const int b = static_cast<int>(g.Next() % 8);
    const int c = static_cast<int>(g.Next() % 3);
    seen.insert({a, c});

    const OrbitTickPlan plan = PlanOrbitTick(*w);

    SCOPED_TRACE(seed);
    EXPECT_EQ(plan.ColorItem, kColourItems[b]);
    if (a == 0) {
      const int next = c == 2 ? static_cast<int>(g.Next() % 3) + 1 : 0;
      const int32_t independence = static_cast<int32_t>(g.Next() % 4) * 100 + 500;
      ASSERT_EQ(plan.StageCount, c == 2 ? 2 : 1);
      const OrbitStage& seek = plan.Stages[0];
      EXPECT_EQ(seek.Launch, c != 2);
      if (c != 2) {
        EXPECT_EQ(seek.LaunchVelocity, 1500);
        EXPECT_EQ(seek.Site, c == 0 ? LaunchSite::kMars : LaunchSite::kJupiter);
      }
      EXPECT_TRUE(seek.SetIndependence);
      EXPECT_EQ(seek.Independence, independence);
      EXPECT_EQ(seek.Rule, 6);
      if (c == 2) ExpectOrbitStage(plan.Stages[1], kScenarios.at({next, 2}));
    } else {
      ASSERT_EQ(plan.StageCount, 1);
      ExpectOrbitStage(plan.Stages[0], kScenarios.at({a, c}));
    }
    // An equal state shows the planner drew exactly these values and nothing more.
    EXPECT_EQ(w->Rng.State, g.State);  // nothing else drawn
    EXPECT_EQ(w->AgentTable[0].Target, 1);
    EXPECT_EQ(w->AgentTable[699].Target, 0);
  }
  // 4 scenarios times 3 variants gives 12 pairs, and 300 seeds must produce all of them.
  EXPECT_EQ(seen.size(), 12u);  // every scenario and variant came up
}

}  // namespace
}  // namespace swarm::test
