// Steps that paint nothing because nothing reads the picture move the agents
// exactly as steps that paint, under every rule, with trails, tracking and
// the bodies, and leave in the world what drawing records there (outlines,
// draw scales, colours, hidden flags), which a session keeps; and they reach
// the canvas not once.
#include <gtest/gtest.h>

#include <cstring>

#include "rules/bodies.h"
#include "rules/follow.h"
#include "step/deferred_drawing.h"
#include "step/step.h"
#include "support/case_name.h"
#include "support/null_presenter.h"
#include "support/recording_canvas.h"
#include "support/test_world.h"

namespace swarm::test {
namespace {

// The 80 bits of the value; the padding of a long double holds no value.
bool SameBits(const Real& a, const Real& b) { return std::memcmp(&a, &b, 10) == 0; }

class UnreadPictureTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(UnreadPictureTest, MovesAgentsAndKeepsDrawingStateWithoutPainting) {
  const int32_t rule = GetParam();
  // The first world paints, the second draws into nothing, the third notes its
  // drawing and makes it when settled (once midway, once at the end). Trails,
  // tracking (switched on after the reset, so agents hide during the steps),
  // shapes, stereo, colours and spaces vary with the rule so drawing's own
  // state is exercised too.
  constexpr int kWays = 3;
  std::unique_ptr<World> worlds[kWays];
  RecordingCanvas canvases[kWays];
  DeferredDrawing later;
  NullPresenter presenter;
  for (int k = 0; k < kWays; ++k) {
    worlds[k] = MakeWorld(700, 500, 120, 5 + rule);
    World& w = *worlds[k];
    w.RuleIndex = rule;
    w.TrailsOn = rule % 3 == 0;
    w.ColorMode = rule % 14;
    w.ShapeMode = rule % 4;
    w.Stereo3D = rule % 5 == 2;
    w.OutlineMode = rule % 3;
    w.SpaceMode = rule % 6;
    AssignTargetsNext(w);
    if (rule == 20 || rule == 21) PlaceMarsAndJupiter(w);
    const StepWay way{.Paint = k == 0, .Later = k == 2 ? &later : nullptr};
    ResetPopulation(w, canvases[k], way);
    w.TrackOn = rule % 4 == 1;
    w.TrackedAgent = 3;
    for (int step = 0; step < 25; ++step) {
      StepWorld(w, canvases[k], presenter, way);
      if (step == 11 && way.Later) way.Later->Settle(w);
    }
    if (way.Later) {
      EXPECT_TRUE(way.Later->Pending());
      way.Later->Settle(w);
      EXPECT_FALSE(way.Later->Pending());
    }
  }
  EXPECT_FALSE(canvases[0].ops.empty());
  const World& drawn = *worlds[0];
  for (int k = 1; k < kWays; ++k) {
    SCOPED_TRACE(k == 1 ? "drawn into nothing" : "drawing put off");
    EXPECT_TRUE(canvases[k].ops.empty());
    const World& blind = *worlds[k];
    for (int32_t i = 0; i < drawn.Population; ++i) {
      const Agent& a = drawn.AgentTable[i];
      const Agent& b = blind.AgentTable[i];
      ASSERT_TRUE(SameBits(a.X, b.X) && SameBits(a.Y, b.Y) && SameBits(a.DX, b.DX) && SameBits(a.DY, b.DY))
          << "agent " << i;
      ASSERT_EQ(a.Color, b.Color) << "agent " << i;
      ASSERT_EQ(a.TrianglePoints, b.TrianglePoints) << "agent " << i;
      ASSERT_EQ(a.StereoPoints, b.StereoPoints) << "agent " << i;
      ASSERT_EQ(a.SquarePoints, b.SquarePoints) << "agent " << i;
      ASSERT_EQ(std::memcmp(&a.DrawScale, &b.DrawScale, sizeof a.DrawScale), 0) << "agent " << i;
      ASSERT_EQ(a.Hidden, b.Hidden) << "agent " << i;
    }
    EXPECT_EQ(drawn.CurrentColor, blind.CurrentColor);
    EXPECT_EQ(drawn.PreviousColor, blind.PreviousColor);
    EXPECT_EQ(drawn.IterationCount, blind.IterationCount);
    EXPECT_EQ(drawn.ColorClock, blind.ColorClock);
    EXPECT_EQ(drawn.NeighborCount, blind.NeighborCount);
    EXPECT_EQ(drawn.MaxNeighborCount, blind.MaxNeighborCount);
  }
}

INSTANTIATE_TEST_SUITE_P(AllRules, UnreadPictureTest, ::testing::Range(0, 23),
                         [](const auto& info) { return CaseName("rule", info.param); });

}  // namespace
}  // namespace swarm::test
