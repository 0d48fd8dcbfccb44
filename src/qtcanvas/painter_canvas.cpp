/*
 * Passes each Canvas call straight to a caller's QPainter: the setters only store the pen and
 * brush, and each drawing call hands the stored pen and brush to the painter before drawing, with
 * coordinates pulled in by Near.
 */
#include "qtcanvas/painter_canvas.h"

#include <QPolygon>
#include <vector>

#include "qtcanvas/image_canvas.h"

namespace swarm {

namespace {
// As in the bitmap: far-away points are pulled in so a runaway agent cannot
// make the painter crawl; what lies there is outside the picture anyway.
constexpr int32_t kFar = 1 << 20;
int32_t Near(int32_t v) { return v < -kFar ? -kFar : (v > kFar ? kFar : v); }
}  // namespace

// Set once here and never again, so a caller that turns antialiasing back on afterwards changes
// what this canvas paints.
PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

void PainterCanvas::SetPenColor(Colour c) { pen_ = c; }

void PainterCanvas::SetPenWidth(int32_t width) { penWidth_ = width; }

void PainterCanvas::SetBrush(Colour c, bool solid) {
  brush_ = c;
  solid_ = solid;
}

// A width below 1 is drawn as 1, so a pen of width 0 still paints one pixel.
void PainterCanvas::ApplyPen() {
  QPen pen(ToQColor(pen_));
  pen.setWidth(penWidth_ < 1 ? 1 : penWidth_);
  pen.setJoinStyle(Qt::MiterJoin);
  painter_.setPen(pen);
}

void PainterCanvas::ApplyBrush() {
  painter_.setBrush(solid_ ? QBrush(ToQColor(brush_)) : QBrush(Qt::NoBrush));
}

void PainterCanvas::Polygon(const IntPoint* points, int count) {
  if (count < 1) return;
  ApplyPen();
  ApplyBrush();
  QPolygon polygon(count);
  for (int i = 0; i < count; ++i) polygon[i] = QPoint(Near(points[i].X), Near(points[i].Y));
  painter_.drawPolygon(polygon);
}

void PainterCanvas::Line(IntPoint a, IntPoint b) {
  ApplyPen();
  painter_.drawLine(QPoint(Near(a.X), Near(a.Y)), QPoint(Near(b.X), Near(b.Y)));
}

// The corners are inclusive in QRect, so x2 and y2 are exclusive: (0,0,10,10) gives a 10 x 10 box.
void PainterCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ApplyPen();
  ApplyBrush();
  painter_.drawEllipse(QRect(QPoint(Near(x1), Near(y1)), QPoint(Near(x2) - 1, Near(y2) - 1)));
}

// Sets no pen or brush: it fills with the brush colour even when the brush is not solid.
void PainterCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  painter_.fillRect(QRect(QPoint(Near(x1), Near(y1)), QPoint(Near(x2) - 1, Near(y2) - 1)), ToQColor(brush_));
}

}  // namespace swarm
