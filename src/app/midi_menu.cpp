// Placeholder until the MIDI output menu is built.
#include "app/midi_menu.h"

namespace swarm {

void AddMidiOutputMenu(QMenu*, TForm1&) {}

}  // namespace swarm
