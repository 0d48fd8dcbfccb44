// The off-screen bitmap without Qt: a software raster of 0xAARRGGBB pixels,
// row by row, painted through the Canvas interface. It draws what the
// desktop's QImage bitmap draws for the same calls (aliased, integer points,
// mitred pens of any width), pixel for pixel, so the web edition shows the
// same picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/canvas.h"

namespace swarm {

// How a pixel lies in memory. Argb is the desktop bitmap's 0xAARRGGBB; Rgba is the
// bytes R, G, B, A in memory order, what a browser's ImageData holds, so a page can
// paint the picture without converting it.
// Either way ReadPixels and WritePixels speak 0xAARRGGBB, so a saved session is the same.
enum class PixelOrder { Argb, Rgba };

class RasterCanvas : public Canvas {
 public:
  // A black picture of width x height pixels (a negative size counts as 0).
  RasterCanvas(int32_t width, int32_t height, PixelOrder order = PixelOrder::Argb);

  void SetPenColor(Colour c) override;
  void SetPenWidth(int32_t width) override;
  void SetBrush(Colour c, bool solid) override;
  void Polygon(const IntPoint* points, int count) override;
  void Line(IntPoint a, IntPoint b) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  bool ReadPixels(int32_t* width, int32_t* height, std::vector<uint32_t>* pixels) override;
  bool WritePixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) override;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  PixelOrder Order() const { return order_; }
  // The picture as it stands, width x height pixels in the canvas's order, row
  // by row, valid until the next call that draws.
  const uint32_t* Pixels() const { return pixels_.data(); }
  // The picture as bytes R, G, B, A per pixel, row by row (what a browser's
  // ImageData holds), valid until the next call of this or of a drawing call.
  // In the Rgba order these are the pixels themselves, not a copy.
  const uint8_t* RgbaBytes();

  // A fixed point in 26.6 (1/64 pixel), the unit the scan converter works in.
  struct Fixed {
    int64_t X = 0, Y = 0;
  };

 private:
  // Fills the closed contours (each a run of points; contours[i] is the index
  // of the last point of contour i) by pixel centres, odd-even or non-zero.
  void FillOutline(const std::vector<Fixed>& points, std::span<const int> contours, bool winding,
                   uint32_t colour);
  // The one-pixel pen along a closed polygon or one line.
  void ThinPolygon(const IntPoint* points, int count, uint32_t colour);
  void ThinLine(IntPoint a, IntPoint b, uint32_t colour);
  // Wider pens: the outline of the stroke, filled.
  void WidePolygon(const IntPoint* points, int count, uint32_t colour);
  void WideLine(IntPoint a, IntPoint b, uint32_t colour);
  // The rectangle along a to b, its width relative to the line's length,
  // with half the pen past each end when squareCap.
  void WideSegment(double ax, double ay, double bx, double by, double width, bool squareCap, uint32_t colour);
  void MidpointEllipse(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pen, uint32_t brush, bool fill);
  void WideEllipse(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pen, uint32_t brush, bool fill);
  // Paints pixels x0 .. x1 - 1 of row y, clipped to the picture.
  void Span(int64_t y, int64_t x0, int64_t x1, uint32_t colour);
  void Plot(int64_t x, int64_t y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<size_t>(y) * width_ + x] = colour;
  }

  // A colour (0x00BBGGRR) as a pixel of this canvas's order, swizzled once per
  // call that draws rather than once per pixel.
  uint32_t Px(Colour c) const;

  int32_t width_ = 0, height_ = 0;
  PixelOrder order_ = PixelOrder::Argb;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> rgba_;
  Colour pen_ = 0;
  int32_t penWidth_ = 1;
  Colour brush_ = 0;
  bool solid_ = true;
};

// 0x00BBGGRR to an opaque 0xAARRGGBB pixel.
inline uint32_t PixelOf(Colour c) {
  return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

}  // namespace swarm
