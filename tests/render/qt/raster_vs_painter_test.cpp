// The Qt-free raster canvas against the QImage bitmap it stands in for: the
// same calls on both must leave the same pixels. Shapes of the sizes the
// program draws, in every pen width and brush, at places inside the picture
// and across its edges.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "qtcanvas/image_canvas.h"
#include "render/raster_canvas.h"
#include "rules/bodies.h"
#include "step/step.h"
#include "support/case_name.h"
#include "support/null_presenter.h"
#include "support/test_world.h"

namespace swarm {
namespace {

constexpr int32_t kW = 160, kH = 120;

// Where two pictures differ: how many pixels, and the first one.
struct Difference {
  int64_t Pixels = 0;
  std::string First;
};

Difference Compare(Canvas& a, Canvas& b) {
  int32_t wa = 0, ha = 0, wb = 0, hb = 0;
  std::vector<uint32_t> pa, pb;
  a.ReadPixels(&wa, &ha, &pa);
  b.ReadPixels(&wb, &hb, &pb);
  Difference d;
  if (wa != wb || ha != hb) {
    d.Pixels = -1;
    d.First = "sizes differ";
    return d;
  }
  for (size_t i = 0; i < pa.size(); ++i) {
    if (pa[i] == pb[i]) continue;
    if (d.Pixels++ == 0) d.First = "(" + std::to_string(i % wa) + ", " + std::to_string(i / wa) + ")";
  }
  return d;
}

// One call drawn on a canvas.
using Draw = std::function<void(Canvas&)>;

// Draws each shape alone on a cleared pair of canvases with every pen width
// in `widths` and three brushes (black pen on a fill, pen in the fill
// colour, hollow), and gives the first shape that differs, or "".
std::string FirstMismatch(const std::vector<std::pair<std::string, Draw>>& shapes, std::vector<int> widths) {
  ImageCanvas painter(kW, kH);
  painter.SetStencils(false);
  RasterCanvas raster(kW, kH);
  std::string first;
  for (int width : widths) {
    for (int brush = 0; brush < 3; ++brush) {
      for (const auto& [name, draw] : shapes) {
        for (Canvas* c : {static_cast<Canvas*>(&painter), static_cast<Canvas*>(&raster)}) {
          c->SetBrush(kBlack, true);
          c->FillRect(0, 0, kW, kH);
          c->SetPenWidth(width);
          const Colour fill = 0x3366CC;
          c->SetPenColor(brush == 1 ? fill : (brush == 0 ? 0x20E040 : 0x00D3D3));
          c->SetBrush(fill, brush != 2);
          draw(*c);
        }
        const Difference d = Compare(painter, raster);
        if (d.Pixels != 0 && first.empty())
          first = name + " pen " + std::to_string(width) + " brush " + std::to_string(brush) + ": " +
                  std::to_string(d.Pixels) + " pixels, first at " + d.First;
      }
    }
  }
  return first;
}

std::string Text(const std::vector<IntPoint>& p) {
  std::string s;
  for (const IntPoint& q : p) s += "(" + std::to_string(q.X) + "," + std::to_string(q.Y) + ")";
  return s;
}

// Random polygons of n points within span of a first point, and lines, at
// origins inside and across the edges.
std::vector<std::pair<std::string, Draw>> RandomShapes(int n, int32_t span, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> d(-span, span), ox(-10, kW + 10), oy(-10, kH + 10);
  std::vector<std::pair<std::string, Draw>> shapes;
  for (int k = 0; k < count; ++k) {
    const IntPoint o{ox(rng), oy(rng)};
    std::vector<IntPoint> p{o};
    for (int i = 1; i < std::max(n, 2); ++i) p.push_back({o.X + d(rng), o.Y + d(rng)});
    if (n == 2) {
      shapes.push_back({"line " + Text(p), [p](Canvas& c) { c.Line(p[0], p[1]); }});
    } else {
      shapes.push_back(
          {"polygon " + Text(p), [p](Canvas& c) { c.Polygon(p.data(), static_cast<int>(p.size())); }});
    }
  }
  return shapes;
}

// Agents' squares: (x +- s, y +- s) in the order the program gives them.
std::vector<std::pair<std::string, Draw>> Squares(int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> ox(-10, kW + 10), oy(-10, kH + 10), size(0, 12);
  std::vector<std::pair<std::string, Draw>> shapes;
  for (int k = 0; k < count; ++k) {
    const int32_t x = ox(rng), y = oy(rng), s = size(rng);
    const std::vector<IntPoint> p{{x + s, y + s}, {x - s, y + s}, {x - s, y - s}, {x + s, y - s}};
    shapes.push_back({"square " + Text(p), [p](Canvas& c) { c.Polygon(p.data(), 4); }});
  }
  return shapes;
}

TEST(RasterCanvasAgainstPainter, TrianglesOfAgentSizes) {
  // Small and long triangles, slivers and spikes among them (sharp corners
  // give the longest mitres); an agent at rest is three equal points.
  auto shapes = RandomShapes(3, 3, 150, 1);
  const auto longer = RandomShapes(3, 25, 150, 2);
  shapes.insert(shapes.end(), longer.begin(), longer.end());
  shapes.push_back({"point", [](Canvas& c) {
                      const IntPoint p[3] = {{50, 50}, {50, 50}, {50, 50}};
                      c.Polygon(p, 3);
                    }});
  EXPECT_EQ(FirstMismatch(shapes, {1}), "");
  EXPECT_EQ(FirstMismatch(shapes, {2, 3, 4}), "");
}

TEST(RasterCanvasAgainstPainter, SquaresAndQuadrilaterals) {
  auto shapes = Squares(150, 3);
  const auto quads = RandomShapes(4, 20, 150, 4);
  shapes.insert(shapes.end(), quads.begin(), quads.end());
  EXPECT_EQ(FirstMismatch(shapes, {1}), "");
  EXPECT_EQ(FirstMismatch(shapes, {2, 3, 4}), "");
}

TEST(RasterCanvasAgainstPainter, Lines) {
  auto shapes = RandomShapes(2, 3, 200, 5);
  const auto longer = RandomShapes(2, 40, 200, 6);
  shapes.insert(shapes.end(), longer.begin(), longer.end());
  shapes.push_back({"dot", [](Canvas& c) { c.Line({7, 9}, {7, 9}); }});
  shapes.push_back({"level", [](Canvas& c) { c.Line({-5, 9}, {170, 9}); }});
  shapes.push_back({"upright", [](Canvas& c) { c.Line({30, -4}, {30, 130}); }});
  EXPECT_EQ(FirstMismatch(shapes, {1}), "");
  EXPECT_EQ(FirstMismatch(shapes, {2, 3, 4}), "");
}

TEST(RasterCanvasAgainstPainter, EllipsesAndRectangles) {
  // The suns (radius 10) and planets (radius 2) at truncated corners, other
  // boxes of odd and even sides, across the edges; rectangles either way round.
  std::vector<std::pair<std::string, Draw>> discs, rects;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> ox(-15, kW + 15), oy(-15, kH + 15), side(1, 30);
  for (int k = 0; k < 120; ++k) {
    const int32_t x = ox(rng), y = oy(rng);
    const int32_t w = k % 3 == 0 ? 20 : (k % 3 == 1 ? 4 + k % 2 : side(rng)), h = k % 3 == 2 ? side(rng) : w;
    discs.push_back(
        {"ellipse " + Text({{x, y}, {x + w, y + h}}), [=](Canvas& c) { c.Ellipse(x, y, x + w, y + h); }});
    rects.push_back(
        {"rect " + Text({{x, y}, {x + w, y - h}}), [=](Canvas& c) { c.FillRect(x, y, x + w, y - h); }});
  }
  EXPECT_EQ(FirstMismatch(discs, {1}), "");
  EXPECT_EQ(FirstMismatch(discs, {2, 3, 4}), "");
  EXPECT_EQ(FirstMismatch(rects, {1, 3}), "");
}

// Every call passed on to two canvases: one run of the world drawn both ways.
class TeeCanvas : public Canvas {
 public:
  TeeCanvas(Canvas& a, Canvas& b) : a_(a), b_(b) {}
  void SetPenColor(Colour c) override { a_.SetPenColor(c), b_.SetPenColor(c); }
  void SetPenWidth(int32_t w) override { a_.SetPenWidth(w), b_.SetPenWidth(w); }
  void SetBrush(Colour c, bool solid) override { a_.SetBrush(c, solid), b_.SetBrush(c, solid); }
  void Polygon(const IntPoint* p, int n) override { a_.Polygon(p, n), b_.Polygon(p, n); }
  void Line(IntPoint p, IntPoint q) override { a_.Line(p, q), b_.Line(p, q); }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    a_.Ellipse(x1, y1, x2, y2), b_.Ellipse(x1, y1, x2, y2);
  }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    a_.FillRect(x1, y1, x2, y2), b_.FillRect(x1, y1, x2, y2);
  }

 private:
  Canvas& a_;
  Canvas& b_;
};

struct WholeRun {
  int32_t Shape = kShapeFixedTriangle;
  int32_t Scheme = kColorSpeedSpectrum;
  int32_t PenWidth = 1;
  int32_t Rule = kRuleAverageInSight;
};

// The world of 700 agents on 1920 x 1080 stepped 200 times, drawn on the
// desktop's bitmap (stencils and all) and on the raster canvas at once; the
// pixels that differ at the end.
int64_t WholeRunDifference(const WholeRun& r) {
  constexpr int32_t kWidth = 1920, kHeight = 1080;
  auto w = test::MakeWorld(kWidth, kHeight, 700, 11);
  w->ShapeMode = r.Shape;
  w->ColorMode = r.Scheme;
  // As the panel sets them: the anaglyph draws with a two-pixel pen, and a
  // line has no fill, so its pen takes the agent's colour.
  w->Stereo3D = r.Scheme == kColorStereoAnaglyph;
  w->OutlineMode = r.Shape == kShapeThinLine ? 1 : 0;
  w->PenWidth = r.PenWidth;
  w->RuleIndex = r.Rule;
  if (r.Rule >= kRuleOrbitSunHeavyPlanets && r.Rule <= kRuleOrbitSunLightPlanets) PlaceMarsAndJupiter(*w);
  ImageCanvas desktop(kWidth, kHeight);
  RasterCanvas raster(kWidth, kHeight);
  TeeCanvas both(desktop, raster);
  test::NullPresenter presenter;
  for (int step = 0; step < 200; ++step) StepWorld(*w, both, presenter);
  return Compare(desktop, raster).Pixels;
}

const char* const kShapeNames[] = {"fixed triangle", "variable triangle", "square", "thin line"};

// One test per agent shape, so that the runs spread over the cores.
class WholeRunsOfShape : public testing::TestWithParam<int32_t> {};

TEST_P(WholeRunsOfShape, MatchInEveryColourSchemeAndPenWidth) {
  const int32_t shape = GetParam();
  // The 13 colour schemes and the anaglyph (drawn with a two-pixel pen), then
  // the wider pens.
  std::vector<WholeRun> runs;
  for (int32_t scheme = kColorAssigned; scheme <= kColorTagGrays; ++scheme)
    runs.push_back({shape, scheme, scheme == kColorStereoAnaglyph ? 2 : 1});
  for (int32_t width = 2; width <= 4; ++width) runs.push_back({shape, kColorSpeedSpectrum, width});
  for (const WholeRun& r : runs) {
    const int64_t differ = WholeRunDifference(r);
    std::cout << kShapeNames[shape] << ", scheme " << r.Scheme << ", pen " << r.PenWidth << ": " << differ
              << " pixels differ\n";
    EXPECT_EQ(differ, 0) << kShapeNames[shape] << " scheme " << r.Scheme << " pen " << r.PenWidth;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WholeRunsOfShape,
                         testing::Values(kShapeFixedTriangle, kShapeVariableTriangle, kShapeSquare,
                                         kShapeThinLine),
                         [](const auto& info) {
                           const auto s = info.param;
                           return std::string(s == kShapeFixedTriangle      ? "fixed_triangle"
                                              : s == kShapeVariableTriangle ? "variable_triangle"
                                              : s == kShapeSquare           ? "square"
                                                                            : "thin_line");
                         });

TEST(RasterCanvasAgainstPainter, WholeRunsWithTheSunAndPlanets) {
  // The sun and its planets (ellipses), painted in every agent's turn.
  for (int32_t width = 1; width <= 4; ++width) {
    WholeRun r;
    r.Rule = kRuleOrbitSunHeavyPlanets;
    r.PenWidth = width;
    const int64_t differ = WholeRunDifference(r);
    std::cout << "sun and planets, pen " << width << ": " << differ << " pixels differ\n";
    EXPECT_EQ(differ, 0) << "pen " << width;
  }
}

}  // namespace
}  // namespace swarm
