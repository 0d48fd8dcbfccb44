#include "app/display_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <cstring>

#include "qtcanvas/image_canvas.h"

namespace swarm {

DisplayWidget::DisplayWidget(const World& world, QWidget* parent) : QWidget(parent), world_(world) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
}

void DisplayWidget::Blank() {
  if (!shown_.isNull()) shown_.fill(Qt::black);
  update();
}

void DisplayWidget::Copy(const QImage& bitmap) {
  // Reuse the shown image's memory: a copy per step must not allocate.
  if (shown_.size() != bitmap.size() || shown_.format() != bitmap.format()) {
    shown_ = QImage(bitmap.size(), bitmap.format());
  }
  std::memcpy(shown_.bits(), bitmap.constBits(), static_cast<size_t>(bitmap.sizeInBytes()));
  update();
}

void DisplayWidget::DrawLine(int32_t y, int32_t width) {
  if (shown_.isNull()) return;
  QPainter p(&shown_);
  p.setPen(QPen(Qt::white, 1));
  p.drawLine(0, y, width, y);
  p.end();
  update();
}

void DisplayWidget::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Only what the picture does not cover is blackened: at render interval 1
  // this runs every step, and the picture is as big as the screen.
  const QRegion uncovered = QRegion(event->rect()) - QRegion(shown_.rect());
  for (const QRect& r : uncovered) p.fillRect(r, Qt::black);
  if (!shown_.isNull()) p.drawImage(event->rect().topLeft(), shown_, event->rect());
  // The obstacles stand above the agents and are never part of the bitmap.
  for (const Obstacle& o : world_.Obstacles) {
    if (!o.Visible) continue;
    p.setPen(Qt::black);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawRect(o.Left, o.Top, o.Width - 1, o.Height - 1);
  }
}

void DisplayWidget::mousePressEvent(QMouseEvent* event) {
  if (OnMousePress) OnMousePress(event);
}

void DisplayWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnMousePress) OnMousePress(event);
}

void DisplayWidget::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event);
}

}  // namespace swarm
