#include "app/display_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "qtcanvas/image_canvas.h"

namespace swarm {

DisplayWidget::DisplayWidget(const World& world, QWidget* parent) : QWidget(parent), world_(world) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  lateCopy_.setSingleShot(true);
  connect(&lateCopy_, &QTimer::timeout, this, &DisplayWidget::LateCopy);
}

void DisplayWidget::Blank() {
  // A copy put off would bring back what blanking clears.
  lateCopy_.stop();
  lateLines_.clear();
  if (!shown_.isNull()) shown_.fill(Qt::black);
  UpdateUncovered();
}

void DisplayWidget::UpdateUncovered() {
  QRegion region(rect());
  if (cover_ && cover_->isVisible() && cover_->parentWidget() == parentWidget())
    region -= QRegion(cover_->geometry().translated(-pos()));
  update(region);
}

qint64 DisplayWidget::FrameNs() const {
  // One frame of the screen; a screen that does not say counts as 60 Hz.
  const qreal hz = screen() ? screen()->refreshRate() : 60.0;
  return static_cast<qint64>(1e9 / (hz >= 1.0 && hz <= 1000.0 ? hz : 60.0));
}

void DisplayWidget::NextFrame(qint64 now) {
  // Copies a little late keep frames due a frame apart, so the rate holds on
  // average; after a longer gap the count starts again from now.
  const qint64 frameNs = FrameNs();
  nextFrameNs_ = (now - nextFrameNs_ < frameNs ? nextFrameNs_ : now) + frameNs;
}

void DisplayWidget::Copy(const QImage& bitmap) {
  if (!clock_.isValid()) clock_.start();
  const qint64 now = clock_.nsecsElapsed();
  if (Source && now < nextFrameNs_) {
    lateLines_.clear();
    if (!lateCopy_.isActive())
      lateCopy_.start(static_cast<int>((nextFrameNs_ - now + 999999) / 1000000));
    return;
  }
  NextFrame(now);
  lateCopy_.stop();
  lateLines_.clear();
  CopyNow(bitmap);
}

void DisplayWidget::LateCopy() {
  if (!Source) return;
  NextFrame(clock_.nsecsElapsed());
  const std::vector<Line> lines = std::move(lateLines_);
  lateLines_.clear();
  CopyNow(Source());
  for (const Line& l : lines) DrawLine(l.Y, l.Width);
}

void DisplayWidget::CopyNow(const QImage& bitmap) {
  ++framesPresented_;
  // Reuse the shown image's memory: a copy per step must not allocate.
  if (shown_.size() != bitmap.size() || shown_.format() != bitmap.format()) {
    shown_ = QImage(bitmap.size(), bitmap.format());
  }
  std::memcpy(shown_.bits(), bitmap.constBits(), static_cast<size_t>(bitmap.sizeInBytes()));
  UpdateUncovered();
}

void DisplayWidget::DrawLine(int32_t y, int32_t width) {
  if (lateCopy_.isActive()) {
    // Drawn on the late copy, over the bitmap it belongs to.
    lateLines_.push_back({y, width});
    return;
  }
  if (shown_.isNull()) return;
  QPainter p(&shown_);
  p.setPen(QPen(Qt::white, 1));
  p.drawLine(0, y, width, y);
  p.end();
  UpdateUncovered();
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
