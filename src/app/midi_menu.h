// The pop-up menu's "MIDI Output" submenu.
#pragma once

#include <QMenu>
#include <functional>
#include <string>

namespace swarm {

class Controller;
struct MidiOutputList;

// Adds "MIDI Output" to the pop-up menu: the outputs list() gives when the menu
// opens, the one in use ticked. Choosing one opens it and passes its name to
// chosen. An output that gives no sound says so in a few words, and the entry
// under it shows the whole reason in a message box.
void AddMidiOutputMenu(QMenu* popup, Controller& form, std::function<MidiOutputList()> list,
                       std::function<void(const std::string& name)> chosen);

}  // namespace swarm
