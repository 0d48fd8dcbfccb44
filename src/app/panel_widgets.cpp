/*
 * Paints the floating panel and turns presses on its bare background into drag callbacks, while
 * presses that land on a child control are ignored so Qt hands them on to the frame's parent.
 * ClickLabel turns a left press into a plain call, and PressFilter does the same for any press
 * without consuming it.
 */
#include "app/panel_widgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "qtcanvas/image_canvas.h"
#include "ui/controls.h"

namespace swarm {

PanelFrame::PanelFrame(Control& model, QWidget* parent) : QWidget(parent), model_(model) {}

void PanelFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(model_.Colour));
  p.setPen(QColor(0xE0, 0xE0, 0xE0));
  // The border starts 6 pixels down so that the caption, drawn from the top edge, sits across the
  // border's top line.
  p.drawRect(rect().adjusted(0, 6, -1, -1));
  QFont f = font();
  p.setFont(f);
  const QString caption = QString::fromStdString(model_.Caption);
  // The caption's box gets 3 pixels of padding on each side and is filled with the panel's colour,
  // which cuts a gap in the border line for the text.
  QRect textRect = p.fontMetrics().boundingRect(caption).adjusted(-3, 0, 3, 0);
  textRect.moveTopLeft(QPoint(8, 0));
  p.fillRect(textRect, ToQColor(model_.Colour));
  p.setPen(Qt::white);
  p.drawText(textRect, Qt::AlignCenter, caption);
}

void PanelFrame::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Presses that a child control passed on (a label, a middle click on a group
  // box) are not on the background and start no drag.
  if (childAt(at)) {
    event->ignore();
    return;
  }
  grabbed_ = true;
  if (OnBackgroundPress) OnBackgroundPress(at.x(), at.y());
}

void PanelFrame::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (OnDragMove) OnDragMove(at.x(), at.y());
}

void PanelFrame::mouseReleaseEvent(QMouseEvent*) {
  // A release that follows an ignored press (one on a child) ends no drag, because none began.
  if (!grabbed_) return;
  grabbed_ = false;
  if (OnRelease) OnRelease();
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnClick) OnClick();
}

bool PressFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && onPress_) onPress_();
  return QObject::eventFilter(watched, event);
}

}  // namespace swarm
