// Builds the Qt widgets of the control panel from the form description and
// ties each one to its model control: a user's change goes widget -> model ->
// handler; a program's change to the model updates the widget with its
// signals blocked.
#pragma once

#include <QWidget>
#include <map>
#include <string>

namespace swarm {

class Controller;

class PanelFrame;

// Creates every widget of the form under window; returns them by control name.
std::map<std::string, QWidget*> BuildPanel(Controller& form, QWidget* window);

// Radio items are laid out in columns, filled top to bottom, then left to right.
QRect RadioItemRect(const QRect& box, int items, int columns, int index);

}  // namespace swarm
