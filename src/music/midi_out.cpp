/*
 * Gives every output a default silencing: all-sound-off, then all-notes-off, on each of the 16
 * channels.
 */
#include "music/midi_out.h"

namespace swarm {

void MidiOut::SilenceAll() {
  for (uint32_t channel = 0; channel < 16; ++channel) {
    Send(ShortMessage(kControlChange | channel, kAllSoundOff, 0));
    Send(ShortMessage(kControlChange | channel, kAllNotesOff, 0));
  }
}

}  // namespace swarm
