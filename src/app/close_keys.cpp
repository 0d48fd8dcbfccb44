/*
 * Gives a window a Close button and an Esc shortcut, both connected to the window's close slot.
 */
#include "app/close_keys.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

namespace swarm {

QPushButton* AddCloseButtonAndEsc(QWidget* window) {
  auto* close = new QPushButton("Close", window);
  close->setObjectName("CloseButton");
  close->setToolTip("Close this window (Esc)");
  QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), window);
  // WindowShortcut lets Esc act from any child widget of the window.
  esc->setContext(Qt::WindowShortcut);
  QObject::connect(esc, &QShortcut::activated, window, &QWidget::close);
  return close;
}

}  // namespace swarm
