// Faults the monkey and the storms found, each pinned by the smallest case that shows it.
#include <gtest/gtest.h>

#include <cmath>

#include "qtcanvas/image_canvas.h"
#include "render/colour_schemes.h"
#include "support/form_fixture.h"

namespace swarm::test {
namespace {

// A runaway agent's speed makes the colour value ~1e38. Taking off a rounded multiple of
// the range left remainders of -4e22 (a wrong colour) or +4e22 (a loop of 1e21 turns).
TEST(ColourReduction, HugeValuesTakeTheExactRemainder) {
  struct Case {
    float value, range;
  };
  const Case cases[] = {{3e38f, 13}, {3e38f, 7}, {5e30f, 500}, {1.7e37f, 3000}, {1.2345679e28f, 10000},
                        {1e38f, 1}};
  for (const Case& c : cases) {
    double rest = std::fmod(static_cast<double>(c.value), static_cast<double>(c.range));
    if (rest <= 0) rest += c.range;
    for (int32_t band = 0; band < 8; ++band) {
      EXPECT_EQ(SpectrumColor(c.value, c.range, band), SpectrumColor(static_cast<float>(rest), c.range, band))
          << c.value << " in range " << c.range << ", band " << band;
    }
  }
}

// The panel follows the pointer with no clamping to the window, so a drag with the pointer
// far outside it summed past the 32-bit range.
TEST(PanelDrag, FarPointerSaturatesInsteadOfOverflowing) {
  FormFixture f;
  Control& panel = *f.form.Find("GroupBoxControls");
  f.form.PanelDragStart(2147483600, 10);
  f.form.PanelDragMove(-2147483600, 10);
  f.form.PanelDragEnd();
  EXPECT_EQ(panel.Left, INT32_MIN);
  panel.SetPosition(24, 32);
  f.form.PanelDragStart(-2147483600, 10);
  f.form.PanelDragMove(2147483600, 10);
  f.form.PanelDragEnd();
  EXPECT_EQ(panel.Left, INT32_MAX);
  EXPECT_EQ(panel.Top, 32);
}

// Musician and colour picks can name a slot beyond the population (player 2 starts at 15;
// a shrink leaves old picks behind). Drawing such a slot left a ghost agent on the display.
TEST(GesturesOnDeadSlots, NeitherDrawNorWriteThem) {
  FormFixture f;
  World& w = f.w();
  f.form.Bar("TrackBarPopulation").SetPosition(3);
  w.AgentTable[15].Hidden = 0;
  w.AgentTable[15].X = 100;
  w.AgentTable[15].DX = 1;
  const Agent before = w.AgentTable[15];
  f.canvas.ops.clear();
  f.form.PaintBox1MouseDown(9, -5000, -5000);  // nobody near: player 1 stays 0, 15 is dropped
  EXPECT_EQ(w.Player2Agent, 0);
  EXPECT_EQ(f.canvas.ops.size(), 1u);  // agent 0 only
  EXPECT_EQ(w.AgentTable[15].TrianglePoints, before.TrianglePoints);

  w.PickedAgent = 200;  // picked before the shrink
  w.SelectedColor = 0x123456;
  f.canvas.ops.clear();
  f.form.PaintBox1MouseDown(10, -5000, -5000);
  EXPECT_TRUE(f.canvas.ops.empty());
  EXPECT_NE(w.AgentTable[200].Color, 0x123456);
}

// Ctrl-left-clicks at the ends of the coordinate range: the corner sits 15 pixels up and
// left of the click where that exists, and the far edges stay representable.
TEST(ObstaclePlacement, ExtremeClicksKeepEveryEdgeInRange) {
  FormFixture f;
  World& w = f.w();
  f.form.PaintBox1MouseDown(12, INT32_MIN, INT32_MAX);
  f.form.PaintBox1MouseDown(12, INT32_MAX, INT32_MIN);
  f.form.PaintBox1MouseDown(12, 100, 200);
  EXPECT_EQ(w.Obstacles[0].Left, INT32_MIN);
  EXPECT_EQ(w.Obstacles[0].Top, INT32_MAX - 170);
  EXPECT_EQ(w.Obstacles[1].Left, INT32_MAX - 60);
  EXPECT_EQ(w.Obstacles[1].Top, INT32_MIN);
  EXPECT_EQ(w.Obstacles[2].Left, 85);
  EXPECT_EQ(w.Obstacles[2].Top, 185);
  // Agents bounce off all three without overflow (the sanitizer build checks the sums).
  f.form.Radio("RadioGroupObstacles").SetItemIndex(1);
  for (int i = 0; i < 3; ++i) f.form.DoStep();
}

// A small shape at the far end of the coordinate range (an agent run off to 2^31) was
// moved to the scratch origin by a sum that overflowed before the difference was taken.
TEST(ImageCanvasFarShapes, SmallShapesAtTheRangeEndsDrawNothing) {
  ImageCanvas canvas(64, 64);
  canvas.SetBrush(kWhite, true);
  canvas.SetPenColor(kWhite);
  for (const int32_t far : {INT32_MAX - 20, INT32_MIN + 20}) {
    const IntPoint triangle[3] = {{far, 30}, {far + 8, 34}, {far - 8, 38}};
    canvas.Polygon(triangle, 3);
    const IntPoint square[4] = {{30, far}, {34, far}, {34, far + 4}, {30, far + 4}};
    canvas.Polygon(square, 4);
    canvas.Line({far, far}, {far - 5, far + 5});
  }
  const QImage& image = canvas.Image();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
}

}  // namespace
}  // namespace swarm::test
