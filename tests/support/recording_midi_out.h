// A MIDI output that keeps what it is sent, for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "music/midi_out.h"

namespace swarm {

class RecordingMidiOut : public MidiOut {
 public:
  void Send(uint32_t message) override {
    if (!closed) messages.push_back(message);
  }
  void Close() override {
    if (closed) return;
    SilenceAll();
    closed = true;
  }

  std::vector<uint32_t> messages;  // every message sent while open, in order
  bool closed = false;             // Close has run
};

}  // namespace swarm
