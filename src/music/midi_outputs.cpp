/*
 * Lists the MIDI outputs a person can choose and opens one by device number. The built-in
 * synthesizer is always listed first as device 0, even when it cannot play, with a reason why not.
 * The hardware ports follow in their own order, and their listing problem is kept apart from the
 * entries. Opening always returns a usable output object together with that output's problem line;
 * a negative number gets a silent output and a fixed problem line.
 */
#include "music/midi_outputs.h"

#include "music/fluid_synth_out.h"
#include "music/rtmidi_out.h"

namespace swarm {

namespace {

// Stands in for a device number that names nothing.
class SilentMidiOut : public MidiOut {
 public:
  void Send(uint32_t) override {}
  void SilenceAll() override {}
  void Close() override {}
};

}  // namespace

MidiOutputList ListMidiOutputs() {
  MidiOutputList list;
  MidiOutputInfo built_in{kBuiltInSynthName, false, {}};
  if (!HaveFluidSynth()) {
    built_in.Problem = "this build has no built-in synthesizer (FluidSynth was not found)";
  } else if (FindSoundfont().empty()) {
    built_in.Problem = "no General MIDI soundfont is installed (fluid-soundfont-gm)";
  } else {
    built_in.Available = true;
  }
  list.Outputs.push_back(std::move(built_in));
  MidiPortList ports = RtMidiOut::ListPorts();
  for (std::string& name : ports.Ports) list.Outputs.push_back({std::move(name), true, {}});
  list.PortsProblem = std::move(ports.Problem);
  return list;
}

OpenedMidiOut OpenMidiOutput(int32_t device) {
  OpenedMidiOut opened;
  if (device == 0) {
    auto synth = std::make_unique<FluidSynthOut>();
    opened.Problem = synth->Problem();
    opened.Out = std::move(synth);
  } else if (device > 0) {
    // Device 3 opens port 2, because the built-in synthesizer takes the list's first slot.
    auto port = std::make_unique<RtMidiOut>(static_cast<uint32_t>(device - 1));
    opened.Problem = port->Problem();
    opened.Out = std::move(port);
  } else {
    opened.Problem = "No sound: there is no MIDI output device " + std::to_string(device) + ".";
    opened.Out = std::make_unique<SilentMidiOut>();
  }
  return opened;
}

}  // namespace swarm
