/*
 * Draws shapes into an RGB32 image, filled black at first, through one QPainter that opens on the
 * first draw and closes when Image() is called. Pen and brush settings live in fields and go to
 * the painter either at once or when it next opens, so they carry over an Image() call. Every
 * coordinate is clamped to ±kFar before drawing.
 */
#include "app/image_canvas.h"

#include <QPolygon>

namespace swarm {

namespace {
// Coordinates far outside the picture are pulled in to a band around it, so a
// runaway agent neither draws garbage nor makes the rasterizer crawl over
// billions of pixels; anything drawn there is clipped away anyway.
constexpr int32_t kFar = 1 << 20;
int32_t Near(int32_t v) { return v < -kFar ? -kFar : (v > kFar ? kFar : v); }
}  // namespace

// The colour keeps red in the low byte, green in the next and blue in the third: 0x0000FF is pure
// red and 0xFF0000 is pure blue.
QColor ToQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

ImageCanvas::ImageCanvas(int32_t width, int32_t height)
    : image_(width, height, QImage::Format_RGB32) {
  image_.fill(Qt::black);
}

ImageCanvas::~ImageCanvas() = default;

QPainter& ImageCanvas::Painter() {
  // Opened lazily, then given the stored pen and brush, which may have been set while no painter
  // existed.
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    ApplyPen();
    painter_->setBrush(solid_ ? QBrush(ToQColor(brush_)) : QBrush(Qt::NoBrush));
  }
  return *painter_;
}

void ImageCanvas::ApplyPen() {
  if (!painter_) return;
  QPen pen(ToQColor(pen_));
  // A width below 1 is drawn as 1.
  pen.setWidth(penWidth_ < 1 ? 1 : penWidth_);
  pen.setJoinStyle(Qt::MiterJoin);
  painter_->setPen(pen);
}

void ImageCanvas::SetPenColor(Colour c) {
  if (c == pen_) return;
  pen_ = c;
  ApplyPen();
}

void ImageCanvas::SetPenWidth(int32_t width) {
  if (width == penWidth_) return;
  penWidth_ = width;
  ApplyPen();
}

void ImageCanvas::SetBrush(Colour c, bool solid) {
  if (c == brush_ && solid == solid_) return;
  brush_ = c;
  solid_ = solid;
  if (painter_) painter_->setBrush(solid_ ? QBrush(ToQColor(brush_)) : QBrush(Qt::NoBrush));
}

void ImageCanvas::Polygon(const IntPoint* points, int count) {
  QPoint q[8];
  // Only the first 8 points are drawn; the rest are dropped.
  if (count > 8) count = 8;
  for (int i = 0; i < count; ++i) q[i] = QPoint(Near(points[i].x), Near(points[i].y));
  Painter().drawPolygon(q, count);
}

void ImageCanvas::Line(IntPoint a, IntPoint b) {
  Painter().drawLine(QPoint(Near(a.x), Near(a.y)), QPoint(Near(b.x), Near(b.y)));
}

void ImageCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = Near(x1), y1 = Near(y1), x2 = Near(x2), y2 = Near(y2);
  // The corners x2 and y2 are exclusive: QRect's second point is inclusive, hence the -1. For
  // example (0,0)-(10,10) covers a 10 by 10 area.
  Painter().drawEllipse(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

void ImageCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1 = Near(x1), y1 = Near(y1), x2 = Near(x2), y2 = Near(y2);
  Painter().fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)), ToQColor(brush_));
}

const QImage& ImageCanvas::Image() {
  // Ending the painter completes all drawing before the image is read; the next draw opens a new
  // painter.
  painter_.reset();
  return image_;
}

}  // namespace swarm
