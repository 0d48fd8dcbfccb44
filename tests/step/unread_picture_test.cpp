// Steps that draw nothing because nothing reads the picture move the agents
// exactly as steps that draw, under every rule, with trails, tracking and
// the bodies; and they reach the canvas not once.
#include <gtest/gtest.h>

#include <cstring>

#include "rules/bodies.h"
#include "rules/follow.h"
#include "step/step.h"
#include "support/null_presenter.h"
#include "support/recording_canvas.h"
#include "support/test_world.h"

namespace swarm::test {
namespace {

// The 80 bits of the value; the padding of a long double holds no value.
bool SameBits(const Real& a, const Real& b) { return std::memcmp(&a, &b, 10) == 0; }

class UnreadPictureTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(UnreadPictureTest, MovesAgentsAsDrawingStepsDoWithoutDrawing) {
  const int32_t rule = GetParam();
  // The second world draws nothing; trails, tracking and colours by
  // neighbours vary with the rule so drawing's own state is exercised too.
  std::unique_ptr<World> worlds[2] = {MakeWorld(700, 500, 120, 5 + rule), MakeWorld(700, 500, 120, 5 + rule)};
  RecordingCanvas canvases[2];
  NullPresenter presenter;
  for (int k = 0; k < 2; ++k) {
    World& w = *worlds[k];
    w.RuleIndex = rule;
    w.TrailsOn = rule % 3 == 0;
    w.TrackOn = rule % 4 == 1;
    w.ColorMode = rule % 14;
    AssignTargetsNext(w);
    if (rule == 20 || rule == 21) PlaceMarsAndJupiter(w);
    w.PictureUnread = k == 1;
    ResetPopulation(w, canvases[k]);
    for (int step = 0; step < 25; ++step) StepWorld(w, canvases[k], presenter);
  }
  EXPECT_FALSE(canvases[0].ops.empty());
  EXPECT_TRUE(canvases[1].ops.empty());
  const World& drawn = *worlds[0];
  const World& blind = *worlds[1];
  for (int32_t i = 0; i < drawn.Population; ++i) {
    const Agent& a = drawn.AgentTable[i];
    const Agent& b = blind.AgentTable[i];
    ASSERT_TRUE(SameBits(a.X, b.X) && SameBits(a.Y, b.Y) && SameBits(a.DX, b.DX) && SameBits(a.DY, b.DY))
        << "agent " << i;
  }
  EXPECT_EQ(drawn.IterationCount, blind.IterationCount);
  EXPECT_EQ(drawn.MaxNeighborCount, blind.MaxNeighborCount);
}

INSTANTIATE_TEST_SUITE_P(AllRules, UnreadPictureTest, ::testing::Range(0, 23));

}  // namespace
}  // namespace swarm::test
