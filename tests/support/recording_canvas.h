// A canvas that records every call, for tests that check what was drawn.
#pragma once

#include <string>
#include <vector>

#include "render/canvas.h"

namespace swarm::test {

struct DrawOp {
  enum Kind { Polygon, Line, Ellipse, FillRect } kind;
  std::vector<IntPoint> points;  // polygon points, line ends, or box corners
  Colour pen = 0;
  int32_t penWidth = 1;
  Colour brush = 0;
  bool solid = true;
};

class RecordingCanvas : public Canvas {
 public:
  void SetPenColor(Colour c) override { pen_ = c; }
  void SetPenWidth(int32_t w) override { penWidth_ = w; }
  void SetBrush(Colour c, bool solid) override { brush_ = c; solid_ = solid; }
  void Polygon(const IntPoint* p, int n) override {
    if (!record) return;
    ops.push_back({DrawOp::Polygon, std::vector<IntPoint>(p, p + n), pen_, penWidth_, brush_, solid_});
  }
  void Line(IntPoint a, IntPoint b) override {
    if (record) ops.push_back({DrawOp::Line, {a, b}, pen_, penWidth_, brush_, solid_});
  }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    if (record) ops.push_back({DrawOp::Ellipse, {{x1, y1}, {x2, y2}}, pen_, penWidth_, brush_, solid_});
  }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    if (record) ops.push_back({DrawOp::FillRect, {{x1, y1}, {x2, y2}}, pen_, penWidth_, brush_, solid_});
  }

  std::vector<DrawOp> ops;
  bool record = true;  // long runs switch this off to keep memory flat

 private:
  Colour pen_ = 0;
  int32_t penWidth_ = 1;
  Colour brush_ = 0;
  bool solid_ = true;
};

}  // namespace swarm::test
