// The way out of the program's own windows (Help, Measures) that needs no
// window manager: a Close button and the Esc key.
#pragma once

class QPushButton;
class QWidget;

namespace swarm {

// A "Close" button that closes window, and Esc pressed anywhere in it doing the
// same; the button is for the caller to lay out.
QPushButton* AddCloseButtonAndEsc(QWidget* window);

}  // namespace swarm
