// The image canvas's stencils against QPainter: the same shapes, pens and
// brushes drawn both ways must leave the same pixels everywhere.
#include "qtcanvas/image_canvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <tuple>
#include <string>
#include <vector>

#include "sim/world.h"

namespace swarm {
namespace {

struct Shape {
  std::vector<IntPoint> points;  // two points and line = true draws a line
  bool line = false;
};

// Draws the shapes at each origin on a stencil canvas and a QPainter canvas,
// with every pen width and brush, and returns where the pictures first differ.
std::string FirstDifference(const std::vector<Shape>& shapes, const std::vector<IntPoint>& origins) {
  ImageCanvas stencils(300, 200), painter(300, 200);
  painter.SetStencils(false);
  for (int width = 1; width <= 4; ++width) {
    for (int brush = 0; brush < 3; ++brush) {
      for (ImageCanvas* c : {&stencils, &painter}) {
        // Erase everything between rounds the way the program does.
        c->SetPenWidth(1);
        c->SetBrush(kBlack, true);
        c->FillRect(0, 0, 300, 200);
        c->SetPenWidth(width);
        for (const IntPoint& o : origins) {
          for (const Shape& s : shapes) {
            std::vector<IntPoint> p;
            for (const IntPoint& q : s.points) p.push_back({q.X + o.X, q.Y + o.Y});
            // Black outline on a fill, a pen in the fill colour (as erasing
            // paints), and a hollow outline (the stereo pair).
            const Colour fill = 0x3366CC + 0x010203 * static_cast<int>(p.size());
            c->SetPenColor(brush == 1 ? fill : (brush == 0 ? kBlack : 0x00D3D3));
            c->SetBrush(fill, brush != 2);
            if (s.line) {
              c->Line(p[0], p[1]);
            } else {
              c->Polygon(p.data(), static_cast<int>(p.size()));
            }
          }
        }
      }
      const QImage& a = stencils.Image();
      const QImage& b = painter.Image();
      for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
          if (a.pixel(x, y) != b.pixel(x, y))
            return "pen width " + std::to_string(width) + " brush " + std::to_string(brush) + " at (" +
                   std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return {};
}

// Each shape drawn at many places, each one twice (the second from its stencil),
// including places where the shape runs off the picture.
std::vector<IntPoint> Origins() {
  std::vector<IntPoint> o;
  for (int32_t y : {-6, 3, 47, 101, 196, 203})
    for (int32_t x : {-8, 2, 61, 150, 233, 297}) o.push_back({x, y});
  for (int32_t k = 0; k < 12; ++k) o.push_back({40 + 19 * k, 30 + 11 * k});
  return o;
}

TEST(ImageCanvasStencils, AgentShapesOfTheExamplesMatchQPainter) {
  // Agents at (100, 100) moving right, size 10: fixed and variable
  // triangles, the square, and a thin line; relative to the first point.
  const std::vector<Shape> shapes = {
      {{{0, 0}, {-20, -5}, {-20, 5}}},
      {{{0, 0}, {-40, -10}, {-40, 10}}},
      {{{0, 0}, {-20, 0}, {-20, -20}, {0, -20}}},
      {{{0, 0}, {2, 1}}, true},
      {{{0, 0}, {0, 0}}, true},
      {{{0, 0}, {0, 0}, {0, 0}}},  // an agent at rest: a single point
  };
  EXPECT_EQ(FirstDifference(shapes, Origins()), "");
}

TEST(ImageCanvasStencils, RandomSmallShapesMatchQPainter) {
  // Triangles, quadrilaterals and lines of every orientation, slivers and
  // spikes included (sharp corners give the longest mitres).
  World w;
  w.Rng.Seed(5);
  std::vector<Shape> shapes;
  for (int k = 0; k < 60; ++k) {
    const int n = k % 3 == 2 ? 2 : 3 + k % 2;
    const int32_t span = k % 4 == 0 ? 3 : 25;
    Shape s;
    s.line = n == 2;
    s.points.push_back({0, 0});
    for (int i = 1; i < n; ++i)
      s.points.push_back({RandomInt(w, 2 * span + 1) - span, RandomInt(w, 2 * span + 1) - span});
    shapes.push_back(s);
  }
  std::vector<IntPoint> origins = Origins();
  origins.resize(20);
  EXPECT_EQ(FirstDifference(shapes, origins), "");
}

// The BMP encoder of the bitmap against Qt's own writer, byte for byte: widths
// that need every row padding, one-pixel and tall pictures, a resolution set.
TEST(ImageCanvasBmp, EncodesAsQtsWriterDoes) {
  uint32_t seed = 12345;
  for (const auto& [w, h, dpm] : {std::tuple{1, 1, 0}, std::tuple{2, 3, 0}, std::tuple{3, 2, 0},
                                  std::tuple{5, 7, 2835}, std::tuple{6, 1, 0}, std::tuple{7, 40, 0},
                                  std::tuple{64, 48, 3937}, std::tuple{321, 5, 0}}) {
    QImage image(w, h, QImage::Format_RGB32);
    if (dpm != 0) {
      image.setDotsPerMeterX(dpm);
      image.setDotsPerMeterY(dpm + 1);
    }
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
    }
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buffer, "bmp").write(image));
    EXPECT_EQ(EncodeBmpRgb32(image), std::string(expected.constData(), static_cast<size_t>(expected.size())))
        << w << "x" << h;
  }
  // Other formats are left to Qt's writer.
  EXPECT_EQ(EncodeBmpRgb32(QImage(4, 4, QImage::Format_ARGB32)), "");
}

}  // namespace
}  // namespace swarm
