#include "app/panel_scroll.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QSlider>
#include <algorithm>

namespace swarm {

QSize PanelBoxSize(QSize panel, QPoint place, QSize screen, int bar, int grip) {
  const int roomX = std::max(grip, screen.width() - place.x());
  const int roomY = std::max(grip, screen.height() - place.y());
  // A bar on one side takes room from the other, which may need its own bar then.
  bool across = panel.width() > roomX, down = panel.height() > roomY;
  if (across && !down) down = panel.height() + bar > roomY;
  if (down && !across) across = panel.width() + bar > roomX;
  const int width = std::min(panel.width() + (down ? bar : 0), roomX);
  const int height = std::min(panel.height() + (across ? bar : 0), roomY);
  return {width, height};
}

WheelScrollsPanel::WheelScrollsPanel(QWidget* panel, QScrollArea* scroll) : QObject(scroll), scroll_(scroll) {
  for (QSlider* slider : panel->findChildren<QSlider*>()) {
    // A turn of the wheel no longer gives a slider the focus: only a click or Tab does.
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->installEventFilter(this);
  }
}

bool WheelScrollsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
  auto* slider = qobject_cast<QSlider*>(watched);
  if (slider && slider->hasFocus()) return false;
  // The box's own handling of a wheel turn over its view.
  QApplication::sendEvent(scroll_->viewport(), event);
  return true;
}

}  // namespace swarm
