// The drawing surface the world is painted on. The program backs it with a
// QImage; tests use a recording canvas. Drawing state persists between calls,
// so every routine sets what it needs before it paints.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/world.h"

namespace swarm {

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void SetPenColor(Colour c) = 0;
  virtual void SetPenWidth(int32_t width) = 0;
  // solid = false leaves polygons and ellipses hollow (outline only).
  virtual void SetBrush(Colour c, bool solid) = 0;

  // Outlined with the pen and, when the brush is solid, filled with it.
  virtual void Polygon(const IntPoint* points, int count) = 0;
  // A line with the pen from a to b.
  virtual void Line(IntPoint a, IntPoint b) = 0;
  // The ellipse inscribed in the box (x1, y1)..(x2, y2), pen and brush.
  virtual void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // Fills (x1, y1)..(x2, y2), right and bottom edges excluded, with the brush colour.
  virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;

  // The picture as pixels 0xAARRGGBB, row by row, so a session can keep it; a
  // canvas that keeps no picture gives false.
  virtual bool ReadPixels(int32_t* width, int32_t* height, std::vector<uint32_t>* pixels) {
    (void)width, (void)height, (void)pixels;
    return false;
  }
  // Puts a kept picture back; false when the size is not the canvas's own.
  virtual bool WritePixels(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    (void)width, (void)height, (void)pixels;
    return false;
  }

};

}  // namespace swarm
