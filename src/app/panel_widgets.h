// Widgets of the panel that need behaviour of their own.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <functional>

namespace swarm {

class Control;
class World;

// The floating panel: painted in its own colour with its caption, dragged by
// its own background (presses on child controls do not reach it).
class PanelFrame : public QWidget {
  Q_OBJECT
 public:
  PanelFrame(Control& model, bool& dragging, int32_t& originX, int32_t& originY, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Control& model_;
  bool& dragging_;
  int32_t& originX_;
  int32_t& originY_;
};

// A label that acts as a button (the red "X").
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace swarm
