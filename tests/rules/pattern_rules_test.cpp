/*
 * Exercises rules 10 to 15 one agent at a time through RunRule on a Scene world, so only the
 * agents a test places with Put can be seen or chosen. Several of these rules leave their steering
 * input in the world's shared SumDX and SumDY, and the tests read those back after each call. Rule
 * 11 also steers from sums left there by the agent run before it, so its test runs three agents in
 * order on one world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "rules/rules_scene.h"
#include "rules/steering.h"
#include "support/case_name.h"

namespace swarm::test {
namespace {

struct TrafficCase {
  // prevGap seeds HeadwayPrev and nowGap is where the leader is put; the rule compares the two and
  // must then store nowGap as the new HeadwayPrev.
  double prevGap, nowGap;
  Real speed, expectedSpeed;
  bool reversed;
};

class Rule10Test : public ::testing::TestWithParam<TrafficCase> {};

TEST_P(Rule10Test, SpeedFollowsTheNarrowingOfTheGap) {
  const TrafficCase& c = GetParam();
  auto w = Scene(5);
  // Agent 0 moves along +x only, so a negative DX afterwards means its travel was reversed rather
  // than turned.
  Put(*w, 0, 100, 100, c.speed, 0);
  Put(*w, 1, 100 + c.nowGap, 100);
  w->AgentTable[0].Target = 0;  // no pull: only the speed changes
  w->AgentTable[0].HeadwayPrev = c.prevGap;

  RunRule(*w, 10, 0);

  const Agent& ag = w->AgentTable[0];
  EXPECT_NEAR(static_cast<double>(Speed(ag)), static_cast<double>(c.expectedSpeed), 1e-12);
  EXPECT_EQ(ag.DX < 0, c.reversed);
  // Agent 1 is the only agent within reach, so it must be recorded as the leader.
  EXPECT_EQ(ag.LeaderIndex, 1);
  EXPECT_EQ(ag.HeadwayPrev, c.nowGap);
}

// Traced from the expected values, the speed moves 0.01 against the change of gap: 0.3 with the
// gap widening from 200 to 210 ends at 0.29. A result above 0.5, such as 0.699 from 0.7, is cut to
// 0.5, and the narrowing branch lifts 0.004 up to 0.01.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rule10Test,
    ::testing::Values(TrafficCase{200, 210, 0.3L, 0.29L, false},      // widening slows
                      TrafficCase{210, 200, 0.6L, 0.61L, false},      // narrowing speeds up, no cap
                      TrafficCase{200, 201, 0.7L, 0.5L, false},       // 0.699, then capped
                      TrafficCase{200, 200, 0.7L, 0.5L, false},       // unchanged gap takes the capped branch
                      TrafficCase{200.5, 200, 0.004L, 0.01L, false},  // narrowing branch floors
                      TrafficCase{0, 100, 0.3L, 0.2L, false},         // first step: no previous gap
                      TrafficCase{100, 200, 0.05L, 0.05L, true}),     // -0.05 reverses travel
    [](const auto& info) {
      const TrafficCase& c = info.param;
      return CaseName("gap", c.prevGap, "to", c.nowGap, "speed", c.speed);
    });

// With Independence 1 the new heading is that of the mean of own velocity and the sums: own (1, 0)
// with sums (0, 50) gives (0.5, 25). On x = 840 the rule keeps the sums the previous agent left.
TEST(Rule11, OnADividingLineTheLeftoverSumsSteer) {
  auto w = Scene(5);
  w->Independence = 1;
  Put(*w, 0, 840, 100, 1, 0);
  w->SumDX = 0;  // left by the agent before
  w->SumDY = 50;
  RunRule(*w, 11, 0);
  EXPECT_EQ(w->SumDX, 0);
  EXPECT_EQ(w->SumDY, 50);
  EXPECT_NEAR(static_cast<double>(Heading(w->AgentTable[0])), std::atan2(25.0, 0.5), 1e-15);

  Put(*w, 1, 839, 100, 1, 0);  // just left of the line: the top-left point
  RunRule(*w, 11, 1);
  // At x 839 the rule writes an offset towards x 420, so SumDX is -419. The heading then comes
  // from ((1 - 419) / 2, 162.5 / 2) = (-209, 81.25).
  EXPECT_EQ(w->SumDX, 420 - 839);
  EXPECT_EQ(w->SumDY, 162.5);
  EXPECT_NEAR(static_cast<double>(Heading(w->AgentTable[1])), std::atan2(81.25, -209.0), 1e-15);

  Put(*w, 2, 1000, 600, 1, 0);
  RunRule(*w, 11, 2);
  EXPECT_EQ(w->SumDX, 260);
  EXPECT_EQ(w->SumDY, 187.5);
}

struct RadiusCase {
  Real gap;      // nearest neighbour this far along +x
  double sumDX;  // what the rule leaves in SumDX
};

class Rule12Test : public ::testing::TestWithParam<RadiusCase> {};

// With a sight radius of 200, a neighbour strictly inside makes the sums the negated offset (-150,
// 0) and one outside makes them the offset (250, 0). Exactly at the radius the planted 7 and -3
// stay. NeighborCount is 1 in all three cases.
TEST_P(Rule12Test, FleesInsideSeeksOutsideLeavesSumsAtTheRadius) {
  auto w = Scene(5);
  w->SightRadius = 200;
  Put(*w, 0, 100, 100, 1, 0);
  Put(*w, 1, 100 + GetParam().gap, 100);
  w->SumDX = 7;
  w->SumDY = -3;
  RunRule(*w, 12, 0);
  EXPECT_EQ(w->SumDX, GetParam().sumDX);
  EXPECT_EQ(w->SumDY, GetParam().gap == 200 ? -3 : 0);
  EXPECT_EQ(w->NeighborCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rule12Test,
                         ::testing::Values(RadiusCase{150, -150}, RadiusCase{250, 250}, RadiusCase{200, 7}),
                         [](const auto& info) { return CaseName("gap", info.param.gap); });

// The successor's spot depends on the placing agent's index: index 1 uses angle argument 20 and
// index 4 uses 80, around (840, 525). The successor's velocity and previous position are left as
// they were, and SumDX receives its x offset from the placing agent.
TEST(Rule13, PlacesTheSuccessorOnTheFigureByIndex) {
  auto w = Scene(5);
  Put(*w, 1, 300, 300, 1, 0);
  Put(*w, 2, 5, 6, 0.3L, 0.4L);
  w->AgentTable[2].PrevX = 11;
  w->AgentTable[2].PrevY = 12;
  RunRule(*w, 13, 1);
  const Agent& next = w->AgentTable[2];
  EXPECT_NEAR(static_cast<double>(next.X), 840 + 230.4 * std::tan(20.0), 1e-9);
  EXPECT_NEAR(static_cast<double>(next.Y), 525 + 153.6 * std::sin(20.0), 1e-9);
  EXPECT_EQ(next.DX, 0.3L);
  EXPECT_EQ(next.DY, 0.4L);
  EXPECT_EQ(next.PrevX, 11);
  EXPECT_EQ(next.PrevY, 12);
  EXPECT_EQ(w->SumDX, static_cast<double>(next.X - 300));

  // The last agent places agent 0.
  RunRule(*w, 13, 4);
  // Index 4 is the last of five, so its successor wraps round to agent 0.
  EXPECT_NEAR(static_cast<double>(w->AgentTable[0].X), 840 + 230.4 * std::tan(80.0), 1e-9);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[0].Y), 525 + 153.6 * std::sin(80.0), 1e-9);
}

// Agent 1 sits 10 to the right. A speed equal to agent 0's (1 against 1) leaves the offset +10 in
// SumDX, while a faster one (1.5) leaves the negated -10.
TEST(Rule14, SeeksEqualOrSlowerFleesFaster) {
  auto w = Scene(5);
  Put(*w, 0, 100, 100, 1, 0);
  Put(*w, 1, 110, 100, 0, -1);  // equal speed
  RunRule(*w, 14, 0);
  EXPECT_EQ(w->SumDX, 10);
  Put(*w, 0, 100, 100, 1, 0);
  Put(*w, 1, 110, 100, 0, -1.5L);
  RunRule(*w, 14, 0);
  EXPECT_EQ(w->SumDX, -10);
}

TEST(Rule15, FleesInsideTheWholePixelRadiusSeeksOnAndBeyond) {
  struct Case {
    Real distance;
    double sumDX;
  };
  // DistanceToCursor truncates, so 199.9 counts as 199, inside radius 200, and the agent flees,
  // leaving the offset away from the cursor (+199.9). From 200 upward it seeks and leaves the
  // negated offset.
  for (const Case& c : {Case{199.9L, 199.9}, Case{200.0L, -200}, Case{200.5L, -200.5}}) {
    auto w = Scene(5);
    w->SightRadius = 200;
    w->CursorX = 450;
    w->CursorY = 450;
    Put(*w, 0, 450 + c.distance, 450, 0, 1);
    RunRule(*w, 15, 0);
    EXPECT_DOUBLE_EQ(w->SumDX, c.sumDX) << static_cast<double>(c.distance);
  }
}

}  // namespace
}  // namespace swarm::test
