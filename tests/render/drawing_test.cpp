/*
 * Checks how DrawAgent turns agent 0 of a three-agent world into canvas calls, how EraseAgent
 * repaints what was drawn, and when PresentStep shows a frame. The fixture puts the agent at (100,
 * 100) moving right at speed 2, so each shape's points can be traced by hand. DrawAgent stores the
 * outline and the scale in the agent, and the erase and tracking tests rely on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/agent_drawing.h"
#include "render/redraw.h"
#include "support/recording_canvas.h"
#include "support/test_world.h"

namespace swarm {
namespace {

using test::DrawOp;
using test::RecordingCanvas;
using Points = std::vector<IntPoint>;

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    w = test::MakeWorld(900, 900, 3, 1);
    Agent& a = w->AgentTable[0];
    a.X = 100;
    a.Y = 100;
    a.DX = 2;
    a.DY = 0;
  }
  // Draws agent 0 alone in the given shape and expects exactly one call. The reference points into
  // canvas.ops and holds only until the next draw clears it.
  const DrawOp& DrawOnly(int shape) {
    w->ShapeMode = shape;
    canvas.ops.clear();
    DrawAgent(*w, canvas, 0);
    EXPECT_EQ(canvas.ops.size(), 1u);
    return canvas.ops.back();
  }
  std::unique_ptr<World> w;
  RecordingCanvas canvas;
};

TEST_F(Drawing, ShapeOutlinesOfAnAgentMovingRight) {
  // Shape 0 has its tip 10 ahead and its base 10 behind and 5 to each side; shape 1 doubles each
  // of these. Shape 2 is the square reaching 10 around the agent, with corners in the order (+,+),
  // (-,+), (-,-), (+,-).
  EXPECT_EQ(DrawOnly(0).points, (Points{{110, 100}, {90, 95}, {90, 105}}));
  EXPECT_FLOAT_EQ(w->AgentTable[0].DrawScale, 5.0f);
  EXPECT_EQ(DrawOnly(1).points, (Points{{120, 100}, {80, 90}, {80, 110}}));
  EXPECT_EQ(DrawOnly(2).points, (Points{{110, 110}, {90, 110}, {90, 90}, {110, 90}}));
  w->AgentTable[0].PrevX = 98.9L;
  w->AgentTable[0].PrevY = -0.7L;
  // Shape 3 is a line from the previous position to the current one.
  const DrawOp& line = DrawOnly(3);
  EXPECT_EQ(line.kind, DrawOp::Line);
  EXPECT_EQ(line.points, (Points{{98, 0}, {100, 100}})) << "truncated toward zero";
}

TEST_F(Drawing, PenAndFillFollowTheSettings) {
  w->ColorMode = 0;
  w->AgentTable[0].Color = 0x123456;
  const DrawOp& black = DrawOnly(0);
  EXPECT_EQ(black.pen, kBlack);
  EXPECT_EQ(black.brush, 0x123456);
  EXPECT_TRUE(black.solid);
  // With OutlineMode 1 the pen takes the agent's colour instead of black.
  w->OutlineMode = 1;
  EXPECT_EQ(DrawOnly(0).pen, 0x123456);
  // Musicians are filled white whatever their colour; the pen is kept.
  w->MusicOn = true;
  w->OutlineMode = 0;
  const DrawOp& musician = DrawOnly(0);
  EXPECT_EQ(musician.brush, kWhite);
  EXPECT_EQ(musician.pen, kBlack);
}

TEST_F(Drawing, TrackingHidesAfterThisDraw) {
  w->TrackOn = true;
  w->TrackedAgent = 2;
  // While another agent is tracked, agent 0 is drawn this once and then marked hidden, so the next
  // draw issues nothing.
  DrawOnly(0);
  EXPECT_TRUE(w->AgentTable[0].Hidden);
  canvas.ops.clear();
  DrawAgent(*w, canvas, 0);
  EXPECT_TRUE(canvas.ops.empty());
}

TEST_F(Drawing, AgentAtRestShowsAsAPoint) {
  Agent& a = w->AgentTable[0];
  a.DX = 0;
  a.DY = 0;
  // At rest the offsets vanish, the triangle collapses to three copies of the position, and the
  // scale is 0.
  EXPECT_EQ(DrawOnly(0).points, (Points{{100, 100}, {100, 100}, {100, 100}}));
  EXPECT_EQ(a.DrawScale, 0.0f);
  w->Stereo3D = true;
  canvas.ops.clear();
  DrawAgent(*w, canvas, 0);
  ASSERT_EQ(canvas.ops.size(), 2u);
  EXPECT_EQ(canvas.ops[0].points[0], (IntPoint{100, 100}));
}

TEST_F(Drawing, RunawayCoordinatesStayDefined) {
  constexpr Real inf = std::numeric_limits<Real>::infinity();
  Agent& a = w->AgentTable[0];
  // Beyond int64 the coordinate saturates and keeps its low 32 bits: the top end
  // lands on -1, the bottom end and NaN on 0; y stays at 100 throughout.
  struct Case {
    Real x;
    int32_t want;
  };
  const Case cases[] = {{1e300L, -1}, {-1e300L, 0}, {inf, -1}, {-inf, 0}, {std::nanl(""), 0}};
  for (const Case& c : cases) {
    a.X = c.x;
    a.DX = c.x;
    a.PrevX = c.x;
    a.PrevY = 100;
    EXPECT_EQ(DrawOnly(3).points, (Points{{c.want, 100}, {c.want, 100}})) << c.x;
    // Every corner of the square lands on the same saturated x.
    const Points square = DrawOnly(2).points;
    ASSERT_EQ(square.size(), 4u);
    for (const IntPoint& p : square) EXPECT_EQ(p.X, c.want) << c.x;
    // Triangles still give three points, and erasing them still issues one call.
    for (const int shape : {0, 1}) {
      EXPECT_EQ(DrawOnly(shape).points.size(), 3u) << c.x;
      canvas.ops.clear();
      EraseAgent(*w, canvas, 0);
      EXPECT_EQ(canvas.ops.size(), 1u) << c.x;
    }
  }
  a.X = 100;
  a.DX = 1e-2000L;  // a speed so small the scale overflows a float
  a.DY = 0;
  EXPECT_EQ(DrawOnly(0).points, (Points{{100, 100}, {100, 100}, {100, 100}}));
  // The scale is held at 3.0e38f, and even times this tiny speed the offsets truncate to nothing.
  EXPECT_EQ(a.DrawScale, 3.0e38f);
}

TEST_F(Drawing, EraseRepaintsTheStoredOutline) {
  DrawOnly(1);
  const Points drawn = canvas.ops.back().points;
  w->AgentTable[0].DX = -7;  // erasing must not recompute
  w->AgentSize = 30;
  canvas.ops.clear();
  EraseAgent(*w, canvas, 0);
  ASSERT_EQ(canvas.ops.size(), 1u);
  // The erase repaints exactly the stored points, with black pen and fill.
  EXPECT_EQ(canvas.ops[0].points, drawn);
  EXPECT_EQ(canvas.ops[0].brush, kBlack);
  EXPECT_EQ(canvas.ops[0].pen, kBlack);
  w->ShapeMode = 3;
  canvas.ops.clear();
  EraseAgent(*w, canvas, 0);
  EXPECT_TRUE(canvas.ops.empty()) << "lines are never erased";
}

TEST_F(Drawing, StereoPairIsRedThenShiftedCyan) {
  w->Stereo3D = true;
  Agent& a = w->AgentTable[0];
  a.Z = 450 - 80;  // shift (450 - Z) / 40 = 2
  canvas.ops.clear();
  DrawAgent(*w, canvas, 0);
  ASSERT_EQ(canvas.ops.size(), 2u);
  EXPECT_EQ(canvas.ops[0].pen, 0x0000FF);
  EXPECT_FALSE(canvas.ops[0].solid);
  // First the hollow outline at the agent's own place, then the same outline 2 to the right.
  EXPECT_EQ(canvas.ops[0].points, (Points{{110, 100}, {90, 95}, {90, 105}}));
  EXPECT_EQ(canvas.ops[1].pen, 0xD3D300);
  EXPECT_EQ(canvas.ops[1].points, (Points{{112, 100}, {92, 95}, {92, 105}}));
}

TEST(Present, EveryRenderIntervalWithLinesAndCounters) {
  struct Recorder : Presenter {
    int blits = 0;
    std::vector<int32_t> lines;
    int32_t shown = -1;
    void BlankDisplay() override {}
    void BlitDisplay() override { ++blits; }
    void DrawMeasureLine(int32_t y, int32_t) override { lines.push_back(y); }
    void ShowCounters(int32_t it, int32_t) override { shown = it; }
    void Pause(int32_t) override {}
  } p;
  World w;
  w.WorldHeight = 900;
  w.RenderInterval = 10;
  w.IterationCount = 15;
  PresentStep(w, p);
  // 15 is no multiple of the interval 10, so nothing is shown; at 20, one blit follows.
  EXPECT_EQ(p.blits, 0);
  EXPECT_EQ(p.shown, -1);
  w.IterationCount = 20;
  w.MeasureRadius = 450;
  PresentStep(w, p);
  EXPECT_EQ(p.blits, 1);
  // The lines sit 450 on each side of the middle of the 900-high world, the lower one first.
  EXPECT_EQ(p.lines, (std::vector<int32_t>{900, 0}));
  EXPECT_EQ(p.shown, 20);
}

}  // namespace
}  // namespace swarm
