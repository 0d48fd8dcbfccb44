/*
 * Checks the copying, seek-and-flee, target-following and spacing rules, plus the four schemes
 * that assign follow targets. Rules run through RunRule on a Scene world, so only placed agents
 * are in reach. Assignment tests replay a copy of the world's Generator to predict each draw, then
 * confirm the world's generator ends in the same state, which pins down the number and order of
 * draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "rules/follow.h"
#include "rules/rules_scene.h"
#include "rules/steering.h"
#include "support/case_name.h"

namespace swarm::test {
namespace {

TEST(Rule0AndUnknown, LeaveTheAgentAlone) {
  // Rule 0 and numbers outside the rules, negative or too large, must change nothing, even with a
  // moving neighbour one pixel away.
  for (int32_t rule : {0, -1, 23, 1000}) {
    auto w = Scene(5);
    Put(*w, 0, 100, 100, 0.5L, -0.25L);
    Put(*w, 1, 101, 100, 3, 3);
    RunRule(*w, rule, 0);
    EXPECT_EQ(w->AgentTable[0].DX, 0.5L) << rule;
    EXPECT_EQ(w->AgentTable[0].DY, -0.25L) << rule;
  }
}

TEST(Rule1, TwoAgentsBothEndWithTheSecondsFormerVelocity) {
  auto w = Scene(3);  // agent 2 is parked out of reach
  Put(*w, 0, 100, 100, 1, 2);
  Put(*w, 1, 103, 100, -3, 0.5L);
  // Order matters: agent 0 runs first and takes agent 1's velocity (-3, 0.5), then agent 1 copies
  // that same value back from agent 0, so both end equal.
  RunRule(*w, 1, 0);
  RunRule(*w, 1, 1);
  for (int32_t i : {0, 1}) {
    EXPECT_EQ(w->AgentTable[i].DX, -3) << i;
    EXPECT_EQ(w->AgentTable[i].DY, 0.5L) << i;
  }
}

TEST(Rule5, CopiesTheNearestNeighboursColourOnly) {
  auto w = Scene(5);
  Put(*w, 0, 100, 100, 1, 0);
  Put(*w, 1, 105, 100);
  Put(*w, 2, 120, 100);
  w->AgentTable[1].Color = 0x123456;
  w->AgentTable[2].Color = 0x654321;
  // Agent 1 at 5 pixels is nearer than agent 2 at 20, so its colour is taken while the velocity
  // stays (1, 0).
  RunRule(*w, 5, 0);
  EXPECT_EQ(w->AgentTable[0].Color, 0x123456);
  EXPECT_EQ(w->AgentTable[0].DX, 1);
}

// Agent 0 right of and below the cursor, with agent 1 (its nearest) on the cursor.
struct SeekFleeCase {
  int32_t rule;
  int sign;  // +1: turns away along both axes, -1: towards
};
// Shown in test names and failures in place of the bytes of the case.
void PrintTo(const SeekFleeCase& c, std::ostream* os) { *os << "rule " << c.rule << (c.sign > 0 ? " turns away" : " turns towards"); }


class SeekFleeTest : public ::testing::TestWithParam<SeekFleeCase> {};

TEST_P(SeekFleeTest, TurnsAlongBothAxesKeepingSpeed) {
  auto w = Scene(5);
  w->Independence = 1;
  w->CursorX = 450;
  w->CursorY = 450;
  Put(*w, 0, 500, 520, 0, -1);
  Put(*w, 1, 450, 450);
  RunRule(*w, GetParam().rule, 0);
  const Agent& ag = w->AgentTable[0];
  // Agent 0 starts right of and below both the cursor and agent 1, so turning towards them makes
  // both components negative and turning away makes both positive. A speed of 1 must survive
  // either way.
  EXPECT_GT(ag.DX * GetParam().sign, 0);
  EXPECT_GT(ag.DY * GetParam().sign, 0);
  EXPECT_NEAR(static_cast<double>(Speed(ag)), 1.0, 1e-15);
}

// Rules 3 and 8 seek, and rules 4 and 9 flee.
INSTANTIATE_TEST_SUITE_P(Cases, SeekFleeTest,
                         ::testing::Values(SeekFleeCase{3, -1}, SeekFleeCase{4, +1}, SeekFleeCase{8, -1},
                                           SeekFleeCase{9, +1}),
                         [](const auto& info) {
                           return CaseName("rule", info.param.rule, info.param.sign < 0 ? "seeks" : "flees");
                         });

TEST(Rule6, SeeksTargetOrForAgent0TheCursor) {
  auto w = Scene(5);
  w->Independence = 1;
  w->CursorX = 100;
  w->CursorY = 600;
  Put(*w, 0, 100, 100, 1, 0);
  Put(*w, 1, 100, -300, 1, 0);
  Put(*w, 2, 300, 100, 0, 1);
  w->AgentTable[0].Target = 1;
  w->AgentTable[1].Target = 1;  // itself: zero offset, heading kept
  RunRule(*w, 6, 0);
  EXPECT_LT(w->AgentTable[0].DY, 0);  // towards agent 1, above
  RunRule(*w, 6, 1);
  // Heading kept but for the zero component's stand-in: (1 + 0) / 2 against 0.00001.
  EXPECT_NEAR(static_cast<double>(Heading(w->AgentTable[1])), std::atan2(0.00001, 0.5), 1e-15);

  // With Agent0FollowsCursor set, agent 0 heads for the cursor at y 600, below it, instead of for
  // its target. Agent 2 still steers towards its target, agent 1, at x 100 to its left.
  w->Agent0FollowsCursor = true;
  Put(*w, 0, 100, 100, 1, 0);
  RunRule(*w, 6, 0);
  EXPECT_GT(w->AgentTable[0].DY, 0);  // towards the cursor, below
  Put(*w, 2, 300, 100, 0, 1);
  w->AgentTable[2].Target = 1;
  RunRule(*w, 6, 2);  // only agent 0 follows the cursor
  EXPECT_LT(w->AgentTable[2].DX, 0);
}

// Right after reset both spacings are 100. The velocity is scaled by the new gap over that, 50 /
// 100, which turns (0.6, 0.8) into (0.3, 0.4), and both spacings then record 50.
TEST(Rule7, FirstStepAfterResetScalesByDistanceOver100) {
  auto w = Scene(5);
  Put(*w, 0, 100, 100, 0.6L, 0.8L);
  Put(*w, 1, 130, 140);  // 50 away
  w->AgentTable[0].Target = 0;
  w->AgentTable[0].SpacingNow = 100;
  w->AgentTable[0].SpacingPrev = 100;
  RunRule(*w, 7, 0);
  const Agent& ag = w->AgentTable[0];
  EXPECT_NEAR(static_cast<double>(ag.DX), 0.3, 1e-15);
  EXPECT_NEAR(static_cast<double>(ag.DY), 0.4, 1e-15);
  EXPECT_EQ(ag.SpacingNow, 50);
  EXPECT_EQ(ag.SpacingPrev, 50);
}

TEST(Rule7, NoPreviousGapKeepsTheVelocityFinite) {
  auto w = Scene(5);
  const int32_t last = w->Population - 1;  // its next agent is agent 0
  Put(*w, last, 200, 200, 0.6L, 0.8L);
  Put(*w, 0, 230, 240);
  w->AgentTable[last].Target = last;
  // A previous spacing of 0 means no earlier gap: the speed must stay 1 rather than come from a
  // division by zero, and the gap of 50 is stored.
  w->AgentTable[last].SpacingPrev = 0;
  RunRule(*w, 7, last);
  const Agent& ag = w->AgentTable[last];
  EXPECT_NEAR(static_cast<double>(Speed(ag)), 1.0, 1e-15);
  EXPECT_EQ(ag.SpacingPrev, 50);

  // On top of the next agent: the gap shrinks to 0 and the agent stops;
  // the following step divides by that 0 gap and must leave it stopped, not NaN.
  Put(*w, last, 230, 240, 0.6L, 0.8L);
  RunRule(*w, 7, last);
  EXPECT_EQ(ag.DX, 0);
  EXPECT_EQ(ag.SpacingPrev, 0);
  RunRule(*w, 7, last);
  EXPECT_EQ(ag.DX, 0);
  EXPECT_EQ(ag.DY, 0);
  EXPECT_EQ(ag.SpacingPrev, 0);
}

// Slot 5 lies beyond the population of five, so its planted 42 must survive, while the live agents
// form i → i + 1 with the last closing on 0.
TEST(FollowAssignments, NextMakesOneRingOfTheLiveAgents) {
  auto w = Scene(5);
  w->AgentTable[5].Target = 42;
  AssignTargetsNext(*w);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(w->AgentTable[i].Target, i + 1);
  EXPECT_EQ(w->AgentTable[4].Target, 0);
  EXPECT_EQ(w->AgentTable[5].Target, 42);
}

// Targets are (i - 1) / 3 in whole numbers, so agents 1 to 3 follow 0, 4 follows 1, 9 follows 2,
// 10 follows 3 and 299 follows 99. Agent 0 is then redrawn with exactly one draw modulo the
// population.
TEST(FollowAssignments, HierarchyGroupsByThreesThenRedrawsAgent0) {
  auto w = Scene(4);
  Generator g = w->Rng;
  AssignTargetsHierarchy(*w);
  for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(w->AgentTable[i].Target, 0);
  EXPECT_EQ(w->AgentTable[0].Target, static_cast<int32_t>(g.Next() % 4));
  EXPECT_EQ(w->Rng.State, g.State);

  auto big = Scene(300);
  AssignTargetsHierarchy(*big);
  EXPECT_EQ(big->AgentTable[4].Target, 1);
  EXPECT_EQ(big->AgentTable[9].Target, 2);
  EXPECT_EQ(big->AgentTable[10].Target, 3);
  EXPECT_EQ(big->AgentTable[299].Target, 99);
}

// Both schemes continue one generator stream. Random draws once per agent modulo the population in
// index order, then Three draws once per agent modulo 3.
TEST(FollowAssignments, RandomAndThreeDrawOncePerAgentInOrder) {
  auto w = Scene(6);
  Generator g = w->Rng;
  AssignTargetsRandom(*w);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(w->AgentTable[i].Target, static_cast<int32_t>(g.Next() % 6));
  AssignTargetsThree(*w);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(w->AgentTable[i].Target, static_cast<int32_t>(g.Next() % 3));
  EXPECT_EQ(w->Rng.State, g.State);
}

}  // namespace
}  // namespace swarm::test
