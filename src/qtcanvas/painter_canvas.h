// A canvas drawing through any QPainter: a scaled picture or an SVG file. It
// paints what ImageCanvas paints for the same calls (aliased, mitred pens of
// at least one pixel), without the stencils, so the painter's transform and
// paint device decide the size and the kind of picture.
#pragma once

#include <QPainter>
#include <cstdint>

#include "render/canvas.h"

namespace swarm {

class PainterCanvas : public Canvas {
 public:
  // painter stays owned by the caller and must outlive the canvas.
  explicit PainterCanvas(QPainter& painter);

  void SetPenColor(Colour c) override;
  void SetPenWidth(int32_t width) override;
  void SetBrush(Colour c, bool solid) override;
  void Polygon(const IntPoint* points, int count) override;
  void Line(IntPoint a, IntPoint b) override;
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

 private:
  void ApplyPen();
  void ApplyBrush();

  QPainter& painter_;
  Colour pen_ = 0;
  int32_t penWidth_ = 1;
  Colour brush_ = 0;
  bool solid_ = true;
};

}  // namespace swarm
