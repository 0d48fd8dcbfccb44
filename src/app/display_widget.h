// The display: shows the last copy of the off-screen bitmap, the measure lines
// drawn on it, and the obstacle rectangles above it.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "sim/world.h"

namespace swarm {

class DisplayWidget : public QWidget {
  Q_OBJECT
 public:
  DisplayWidget(const World& world, QWidget* parent);

  // Black at once, until the next copy.
  void Blank();
  // Copies the bitmap into what the display shows.
  void Copy(const QImage& bitmap);
  // A white line on the display itself; the bitmap never holds it.
  void DrawLine(int32_t y, int32_t width);

  // Mouse presses (the second press of a double-click included) and moves on
  // the display, in display coordinates.
  std::function<void(QMouseEvent*)> OnMousePress;
  std::function<void(QMouseEvent*)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  const World& world_;
  QImage shown_;
};

}  // namespace swarm
