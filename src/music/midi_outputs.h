// The MIDI outputs the program can play on: device 0 is the built-in synthesizer,
// device n (n >= 1) is system MIDI port n - 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/midi_out.h"

namespace swarm {

inline constexpr char kBuiltInSynthName[] = "Built-in synthesizer";

struct MidiOutputInfo {
  std::string Name;        // "Built-in synthesizer" or the system port's name
  bool Available = false;  // expected to open (the audio device is only tried on opening)
  std::string Problem;     // why it is not available; empty when it is
};

struct MidiOutputList {
  std::vector<MidiOutputInfo> Outputs;  // indexed by device number; the built-in one first
  std::string PortsProblem;             // why no system ports could be listed; empty when they could
};

// Lists the outputs without opening any. Never fails.
MidiOutputList ListMidiOutputs();

struct OpenedMidiOut {
  std::unique_ptr<MidiOut> Out;  // never null: a failed output stays silent
  std::string Problem;           // one line for the user when there will be no sound; else empty
};

// Opens device number device; never fails (see OpenedMidiOut).
OpenedMidiOut OpenMidiOutput(int32_t device);

}  // namespace swarm
