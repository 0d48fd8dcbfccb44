// Widgets of the panel that need behaviour of their own.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <functional>

namespace swarm {

class Control;
class World;

// The floating panel: painted in its own colour with its caption. Presses on its
// own background (not on a child control) are reported for the drag; while the
// button is held it keeps receiving the pointer's moves, even outside its bounds.
class PanelFrame : public QWidget {
  Q_OBJECT
 public:
  PanelFrame(Control& model, QWidget* parent);

  // Panel coordinates of a press on the background, of moves and the release that follow it.
  std::function<void(int32_t x, int32_t y)> OnBackgroundPress;
  std::function<void(int32_t x, int32_t y)> OnDragMove;
  std::function<void()> OnRelease;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Control& model_;
  bool grabbed_ = false;  // a press on the background is held
};

// Calls a function on every mouse press of the widget it watches, and lets the press go on.
class PressFilter : public QObject {
  Q_OBJECT
 public:
  PressFilter(std::function<void()> onPress, QObject* parent) : QObject(parent), onPress_(std::move(onPress)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> onPress_;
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
