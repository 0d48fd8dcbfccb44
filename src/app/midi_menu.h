// The pop-up menu's "MIDI Output" submenu.
#pragma once

#include <QMenu>

namespace swarm {

class TForm1;

// Adds "MIDI Output" to the pop-up menu.
void AddMidiOutputMenu(QMenu* popup, TForm1& form);

}  // namespace swarm
