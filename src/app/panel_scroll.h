// The box the panel lives in: it scrolls when the panel reaches past the
// screen's right or bottom edge, wherever the panel is and whatever the
// screen's size, and the wheel scrolls it rather than the slider under the pointer.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

namespace swarm {

// The size of the box for a panel of size panel with its top-left corner at
// place: the whole panel where it fits, else cut at the screen's right and
// bottom edges with room for the scroll bars that then show.
QSize PanelBoxSize(QSize panel, QPoint place, QSize screen, int bar, int grip);

// Wheel turns over a slider of the panel that has not the keyboard focus
// scroll the box instead of moving the slider, so scrolling never changes a setting.
class WheelScrollsPanel : public QObject {
  Q_OBJECT
 public:
  // Watches every slider of panel; scroll is the box that holds it.
  WheelScrollsPanel(QWidget* panel, QScrollArea* scroll);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QScrollArea* scroll_;
};

}  // namespace swarm
