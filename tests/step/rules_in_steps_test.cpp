// Every rule over whole steps, starting from the awkward spots (agents stacked
// on each other, on the cursor and on the suns), stays finite.
#include <gtest/gtest.h>

#include <cmath>

#include "rules/bodies.h"
#include "rules/follow.h"
#include "step/step.h"
#include "support/case_name.h"
#include "support/null_presenter.h"
#include "support/recording_canvas.h"
#include "support/test_world.h"

namespace swarm::test {
namespace {

class RulesInStepsTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(RulesInStepsTest, StackedAgentsStayFinite) {
  auto w = MakeWorld(900, 900, 40, 11);
  RecordingCanvas canvas;
  NullPresenter presenter;
  w->RuleIndex = GetParam();
  w->Gravitation = 1000;
  w->Variance = 50;
  w->SpaceMode = 0;
  AssignTargetsNext(*w);
  if (GetParam() == 20 || GetParam() == 21) PlaceMarsAndJupiter(*w);
  // Agents 2..9 all on the centre (cursor, single sun, system sun, repulsor), some at rest.
  for (int32_t i = 2; i < 10; ++i) {
    Agent& ag = w->AgentTable[i];
    ag.X = ag.PrevX = 450;
    ag.Y = ag.PrevY = 450;
    ag.Z = 300;
    ag.DX = i % 2 ? 0 : 0.5L;
    ag.DY = 0;
    ag.SpacingPrev = 0;
  }
  // Two on a twin sun.
  w->AgentTable[10].X = w->AgentTable[11].X = w->TwinSunA.X;
  w->AgentTable[10].Y = w->AgentTable[11].Y = w->TwinSunA.Y;

  for (int step = 0; step < 30; ++step) StepWorld(*w, canvas, presenter);

  for (int32_t i = 0; i < w->Population; ++i) {
    const Agent& ag = w->AgentTable[i];
    ASSERT_TRUE(std::isfinite(ag.X) && std::isfinite(ag.Y)) << i;
    ASSERT_TRUE(std::isfinite(ag.DX) && std::isfinite(ag.DY)) << i;
  }
  EXPECT_TRUE(std::isfinite(w->SumDX) && std::isfinite(w->AvgDX) && std::isfinite(w->AvgDY));
}

INSTANTIATE_TEST_SUITE_P(AllRules, RulesInStepsTest, ::testing::Range(0, 23),
                         [](const auto& info) { return CaseName("rule", info.param); });

}  // namespace
}  // namespace swarm::test
