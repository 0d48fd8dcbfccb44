#include "app/panel_widgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/image_canvas.h"
#include "ui/controls.h"

namespace swarm {

PanelFrame::PanelFrame(Control& model, bool& dragging, int32_t& originX, int32_t& originY, QWidget* parent)
    : QWidget(parent), model_(model), dragging_(dragging), originX_(originX), originY_(originY) {}

void PanelFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(model_.Colour));
  p.setPen(QColor(0xE0, 0xE0, 0xE0));
  p.drawRect(rect().adjusted(0, 6, -1, -1));
  QFont f = font();
  p.setFont(f);
  const QString caption = QString::fromStdString(model_.Caption);
  QRect textRect = p.fontMetrics().boundingRect(caption).adjusted(-3, 0, 3, 0);
  textRect.moveTopLeft(QPoint(8, 0));
  p.fillRect(textRect, ToQColor(model_.Colour));
  p.setPen(Qt::white);
  p.drawText(textRect, Qt::AlignCenter, caption);
}

void PanelFrame::mousePressEvent(QMouseEvent* event) {
  dragging_ = true;
  originX_ = event->position().toPoint().x();
  originY_ = event->position().toPoint().y();
}

void PanelFrame::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  // The grabbed point stays under the pointer; there is no clamping.
  const QPoint at = event->position().toPoint();
  model_.SetPosition(model_.Left + at.x() - originX_, model_.Top + at.y() - originY_);
}

void PanelFrame::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && OnClick) OnClick();
}

}  // namespace swarm
