// A canvas that keeps nothing: for runs in which nothing reads the picture.
#pragma once

#include "render/canvas.h"

namespace swarm {

class NullCanvas : public Canvas {
 public:
  void SetPenColor(Colour) override {}
  void SetPenWidth(int32_t) override {}
  void SetBrush(Colour, bool) override {}
  void Polygon(const IntPoint*, int) override {}
  void Line(IntPoint, IntPoint) override {}
  void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
  void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
};

}  // namespace swarm
