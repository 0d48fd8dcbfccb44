// Groups of paints left out when the next group repeats them: the picture and
// the pen and brush it leaves must be those of every call made in order.
#include "render/coalescing_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "support/recording_canvas.h"

namespace swarm {
namespace {

// Paints each shape as its box widened by the pen, in the brush colour when solid,
// else the pen colour: opaque overwrites that depend on every part of the state.
class PixelCanvas : public Canvas {
 public:
  static constexpr int kSide = 12;
  void SetPenColor(Colour c) override { pen = c; }
  void SetPenWidth(int32_t w) override { width = w; }
  void SetBrush(Colour c, bool s) override {
    brush = c;
    solid = s;
  }
  void Polygon(const IntPoint* p, int n) override {
    if (n <= 0) return;
    int32_t x1 = p[0].X, y1 = p[0].Y, x2 = x1, y2 = y1;
    for (int k = 1; k < n; ++k) {
      x1 = std::min(x1, p[k].X), y1 = std::min(y1, p[k].Y);
      x2 = std::max(x2, p[k].X), y2 = std::max(y2, p[k].Y);
    }
    Box(x1, y1, x2, y2);
  }
  void Line(IntPoint a, IntPoint b) override { Box(a.X, a.Y, b.X, b.Y); }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { Box(x1, y1, x2, y2); }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { Box(x1, y1, x2, y2); }

  std::array<Colour, kSide * kSide> pixels{};
  Colour pen = -1, brush = -1;
  int32_t width = -1;
  bool solid = false;
  int64_t paints = 0;

 private:
  void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ++paints;
    const Colour c = solid ? brush : pen + 100;
    for (int32_t y = std::max(0, std::min(y1, y2) - width);
         y <= std::min(kSide - 1, std::max(y1, y2) + width); ++y)
      for (int32_t x = std::max(0, std::min(x1, x2) - width);
           x <= std::min(kSide - 1, std::max(x1, x2) + width); ++x)
        pixels[static_cast<size_t>(y * kSide + x)] = c;
  }
};

// One random call from a small alphabet, so that groups often repeat by chance too.
void RandomCall(std::mt19937& rng, Canvas& c) {
  auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
  switch (pick(7)) {
    case 0:
      c.SetPenColor(pick(3));
      break;
    case 1:
      c.SetPenWidth(pick(2));
      break;
    case 2:
      c.SetBrush(pick(3), pick(2) == 0);
      break;
    case 3: {
      const IntPoint p[3] = {{pick(12), pick(12)}, {pick(12), pick(12)}, {pick(12), pick(12)}};
      c.Polygon(p, 1 + pick(3));
      break;
    }
    case 4:
      c.Line({pick(12), pick(12)}, {pick(12), pick(12)});
      break;
    case 5:
      c.Ellipse(pick(12), pick(12), pick(12), pick(12));
      break;
    default:
      c.FillRect(pick(12), pick(12), pick(12), pick(12));
      break;
  }
}

TEST(CoalescingCanvas, LeavesOutRepeatedGroupsWithoutChangingThePictureOrTheState) {
  int64_t leftOut = 0, skippedPaints = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    PixelCanvas direct, target;
    // Some runs set the pen first, some leave it to the target's own.
    if (seed % 2 == 0) {
      direct.SetPenWidth(1);
      target.SetPenWidth(1);
    }
    {
      CoalescingCanvas through(target);
      std::vector<uint32_t> group;  // the seeds of the last group's calls
      const int turns = 1 + static_cast<int>(rng() % 12);
      for (int turn = 0; turn < turns; ++turn) {
        // The drawing between groups (an agent erased and drawn).
        const int between = static_cast<int>(rng() % 4);
        for (int k = 0; k < between; ++k) {
          const uint32_t s = rng();
          std::mt19937 a(s), b(s);
          RandomCall(a, direct);
          RandomCall(b, through);
        }
        // Mostly the group of the turn before, sometimes a new one (maybe empty).
        bool repeated = turn > 0;
        if (group.empty() || rng() % 4 == 0) {
          group.assign(rng() % 4, 0);
          for (uint32_t& s : group) s = rng() % 64;
          repeated = false;
        }
        // A repeated group is sometimes handed over as such rather than call by call.
        if (repeated && rng() % 2 == 0) {
          for (uint32_t s : group) {
            std::mt19937 a(s);
            RandomCall(a, direct);
          }
          ASSERT_TRUE(through.RepeatGroup());
          continue;
        }
        through.BeginGroup();
        for (uint32_t s : group) {
          std::mt19937 a(s), b(s);
          RandomCall(a, direct);
          RandomCall(b, through);
        }
        through.EndGroup();
      }
      if (rng() % 2 == 0) through.Finish();  // else the destructor finishes
      leftOut += through.LeftOut();
    }
    ASSERT_EQ(target.pixels, direct.pixels) << "seed " << seed;
    ASSERT_EQ(target.pen, direct.pen) << "seed " << seed;
    ASSERT_EQ(target.width, direct.width) << "seed " << seed;
    ASSERT_EQ(target.brush, direct.brush) << "seed " << seed;
    ASSERT_EQ(target.solid, direct.solid) << "seed " << seed;
    skippedPaints += direct.paints - target.paints;
  }
  // The cases did exercise the leaving out.
  EXPECT_GT(leftOut, 400);
  EXPECT_GT(skippedPaints, 400);
}

TEST(CoalescingCanvas, RepeatsOnlyAGroupThatHasEnded) {
  test::RecordingCanvas target;
  CoalescingCanvas through(target);
  EXPECT_FALSE(through.RepeatGroup());
  through.BeginGroup();
  EXPECT_FALSE(through.RepeatGroup());
  through.Ellipse(1, 2, 3, 4);
  through.EndGroup();
  EXPECT_TRUE(through.RepeatGroup());
  through.Finish();
  ASSERT_EQ(target.ops.size(), 1u);
  EXPECT_EQ(through.LeftOut(), 1);
}

TEST(CoalescingCanvas, PassesCallsOnInOrderAndKeepsOnlyTheLastOfARun) {
  test::RecordingCanvas target;
  {
    CoalescingCanvas through(target);
    through.SetPenWidth(2);
    for (int turn = 0; turn < 5; ++turn) {
      const IntPoint agent[3] = {{turn, 0}, {turn, 1}, {turn + 1, 1}};
      through.SetPenColor(0);
      through.SetBrush(turn, true);  // each agent its own colour, which the bodies set over
      through.Polygon(agent, 3);
      through.BeginGroup();
      through.SetPenColor(9);
      through.SetBrush(9, true);
      through.Ellipse(10, 10, 20, turn < 2 ? 20 : 21);  // moves once, after turn 1
      through.EndGroup();
    }
  }
  // Agent 0, body (turn 0), agents 1 and 2, body (turns 1 to 4 the same: only the last), agents 3 and 4... in
  // order.
  std::vector<std::pair<test::DrawOp::Kind, int32_t>> seen;
  for (const test::DrawOp& op : target.ops)
    seen.emplace_back(op.kind, op.kind == test::DrawOp::Ellipse ? op.points[1].Y : op.points[0].X);
  const std::vector<std::pair<test::DrawOp::Kind, int32_t>> want = {
      {test::DrawOp::Polygon, 0}, {test::DrawOp::Polygon, 1}, {test::DrawOp::Ellipse, 20},
      {test::DrawOp::Polygon, 2}, {test::DrawOp::Polygon, 3}, {test::DrawOp::Polygon, 4},
      {test::DrawOp::Ellipse, 21}};
  EXPECT_EQ(seen, want);
  for (const test::DrawOp& op : target.ops) {
    EXPECT_EQ(op.penWidth, 2);
    EXPECT_EQ(op.pen, op.kind == test::DrawOp::Ellipse ? 9 : 0);
  }
}

}  // namespace
}  // namespace swarm
