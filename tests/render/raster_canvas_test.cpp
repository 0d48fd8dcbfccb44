// The raster canvas on its own (no Qt): its pixel layout, the kept picture,
// and the pixel rules it follows, on small pictures drawn out by hand.
#include "render/raster_canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace swarm {
namespace {

// The picture as rows of characters: '.' black, '#' the pen, 'o' the brush.
std::string Picture(const RasterCanvas& c, uint32_t pen, uint32_t brush) {
  std::string s;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const uint32_t p = c.Pixels()[y * c.Width() + x];
      s += p == pen ? '#' : (p == brush ? 'o' : (p == 0xFF000000u ? '.' : '?'));
    }
    s += '\n';
  }
  return s;
}

TEST(RasterCanvas, StartsBlackAndKeepsColoursAsOpaqueRgb) {
  RasterCanvas c(3, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c.Pixels()[i], 0xFF000000u);
  c.SetBrush(0x0000FF, true);  // red, as 0x00BBGGRR
  c.FillRect(1, 0, 2, 1);
  c.SetBrush(0xFF8000, true);
  c.FillRect(2, 1, 3, 2);
  EXPECT_EQ(c.Pixels()[1], 0xFFFF0000u);
  EXPECT_EQ(c.Pixels()[5], 0xFF0080FFu);
  // The browser's byte order: R, G, B, A.
  const uint8_t* rgba = c.RgbaBytes();
  EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 8), (std::vector<uint8_t>{0, 0, 0, 255, 255, 0, 0, 255}));
  EXPECT_EQ(std::vector<uint8_t>(rgba + 20, rgba + 24), (std::vector<uint8_t>{0, 128, 255, 255}));
}

// A picture of every kind of call, in several colours, on a canvas of either order.
void DrawScene(RasterCanvas& c) {
  c.SetBrush(0x203040, true);
  c.FillRect(0, 0, 40, 30);
  c.SetPenColor(0x00FFFF);
  c.SetBrush(0xFF0080, true);
  const IntPoint triangle[] = {{3, 2}, {30, 8}, {10, 25}};
  c.Polygon(triangle, 3);
  c.SetPenWidth(3);
  c.SetPenColor(0x12AB34);
  c.Line({1, 28}, {38, 3});
  c.SetPenWidth(1);
  c.SetBrush(0x0000FF, false);
  c.Ellipse(20, 10, 36, 27);
}

TEST(RasterCanvas, TheBrowsersOrderDrawsTheSamePictureAndSavesItInTheDesktopsOrder) {
  RasterCanvas argb(40, 30), rgba(40, 30, PixelOrder::Rgba);
  DrawScene(argb);
  DrawScene(rgba);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> kept, keptRgba;
  ASSERT_TRUE(argb.ReadPixels(&w, &h, &kept));
  ASSERT_TRUE(rgba.ReadPixels(&w, &h, &keptRgba));
  EXPECT_EQ(keptRgba, kept);  // what a session saves does not depend on the order
  // The browser's bytes are the same, and in the Rgba order they are the pixels themselves.
  const std::vector<uint8_t> expected(argb.RgbaBytes(), argb.RgbaBytes() + kept.size() * 4);
  EXPECT_EQ(rgba.RgbaBytes(), reinterpret_cast<const uint8_t*>(rgba.Pixels()));
  EXPECT_EQ(std::vector<uint8_t>(rgba.RgbaBytes(), rgba.RgbaBytes() + kept.size() * 4), expected);
  // A kept picture written back into a fresh Rgba canvas shows the same bytes.
  RasterCanvas restored(40, 30, PixelOrder::Rgba);
  ASSERT_TRUE(restored.WritePixels(w, h, kept));
  EXPECT_EQ(std::vector<uint8_t>(restored.RgbaBytes(), restored.RgbaBytes() + kept.size() * 4), expected);
}

TEST(RasterCanvas, FillRectTakesEitherCornerOrderAndClips) {
  // Right and bottom edges are left out whichever way round the corners come.
  struct Case {
    int32_t x1, y1, x2, y2;
    std::string picture;
  };
  const Case cases[] = {
      {1, 1, 3, 3, "....\n.oo.\n.oo.\n"},
      {3, 3, 1, 1, "....\n.oo.\n.oo.\n"},
      {-5, 2, 2, 100, "....\n....\noo..\n"},
      {2, 0, 2, 3, "....\n....\n....\n"},
      {-2000000000, -2000000000, 2000000000, 2000000000, "oooo\noooo\noooo\n"},
  };
  for (const Case& k : cases) {
    RasterCanvas c(4, 3);
    c.SetBrush(0x00FF00, true);
    c.FillRect(k.x1, k.y1, k.x2, k.y2);
    EXPECT_EQ(Picture(c, 0, PixelOf(0x00FF00)), k.picture)
        << k.x1 << "," << k.y1 << " " << k.x2 << "," << k.y2;
  }
}

TEST(RasterCanvas, OnePixelPenLiesRightOfAndBelowTheOutline) {
  // A square outline covers its corner points; its fill only the pixels whose
  // centres lie inside, so the pen shows on the right and bottom.
  RasterCanvas c(6, 6);
  c.SetPenWidth(1);
  c.SetPenColor(0xFFFFFF);
  c.SetBrush(0x0000FF, true);
  const IntPoint square[4] = {{4, 4}, {1, 4}, {1, 1}, {4, 1}};
  c.Polygon(square, 4);
  EXPECT_EQ(Picture(c, PixelOf(0xFFFFFF), PixelOf(0x0000FF)),
            "......\n"
            ".####.\n"
            ".#oo#.\n"
            ".#oo#.\n"
            ".####.\n"
            "......\n");
  RasterCanvas line(6, 3);
  line.SetPenColor(0xFFFFFF);
  line.Line({1, 1}, {4, 1});
  EXPECT_EQ(Picture(line, PixelOf(0xFFFFFF), 0), "......\n.####.\n......\n");
}

TEST(RasterCanvas, DiscOfTheMidpointAlgorithm) {
  // The box 1..6 holds five pixels each way; the outline, like a polygon's,
  // lies on its right and bottom edges.
  RasterCanvas c(8, 8);
  c.SetPenWidth(1);
  c.SetPenColor(0xFFFFFF);
  c.SetBrush(0x0000FF, true);
  c.Ellipse(1, 1, 6, 6);
  EXPECT_EQ(Picture(c, PixelOf(0xFFFFFF), PixelOf(0x0000FF)),
            "........\n"
            "..####..\n"
            ".#oooo#.\n"
            ".#oooo#.\n"
            ".#oooo#.\n"
            ".#oooo#.\n"
            "..####..\n"
            "........\n");
}

TEST(RasterCanvas, ShapesFarOutsideDrawNothingAndNeverFault) {
  RasterCanvas c(8, 8);
  for (int width = 1; width <= 4; ++width) {
    c.SetPenWidth(width);
    c.SetPenColor(0xFFFFFF);
    c.SetBrush(0xFFFFFF, true);
    const IntPoint far[4] = {{INT32_MIN, INT32_MIN},
                             {INT32_MAX, INT32_MIN + 5},
                             {INT32_MAX, INT32_MAX},
                             {INT32_MIN + 7, INT32_MAX}};
    c.Line({-3000000, 4}, {-2000000, 4});
    c.Ellipse(INT32_MAX - 10, 0, INT32_MAX, 10);
    const IntPoint away[3] = {{-50, -50}, {-40, -50}, {-45, -40}};
    c.Polygon(away, 3);
    c.Polygon(far, 4);  // covers the whole picture
  }
  for (int i = 0; i < 64; ++i) EXPECT_EQ(c.Pixels()[i], 0xFFFFFFFFu) << i;
}

TEST(RasterCanvas, KeepsAndRestoresItsPicture) {
  RasterCanvas c(3, 2);
  c.SetBrush(0x123456, true);
  c.FillRect(0, 0, 2, 1);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(c.ReadPixels(&w, &h, &pixels));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  ASSERT_EQ(pixels.size(), 6u);
  EXPECT_EQ(pixels[0], PixelOf(0x123456));
  RasterCanvas other(3, 2);
  EXPECT_FALSE(other.WritePixels(2, 3, pixels));
  EXPECT_FALSE(other.WritePixels(3, 2, std::vector<uint32_t>(5)));
  ASSERT_TRUE(other.WritePixels(3, 2, pixels));
  EXPECT_EQ(std::vector<uint32_t>(other.Pixels(), other.Pixels() + 6), pixels);
}

}  // namespace
}  // namespace swarm
