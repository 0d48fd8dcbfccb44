// The window's platform with MIDI outputs of the test's choosing: the list the
// menu offers and what opening one reports, with no device touched.
#pragma once

#include <string>
#include <vector>

#include "app/qt_platform.h"
#include "music/midi_out.h"

namespace swarm {

class FakeMidiPlatform : public QtPlatform {
 public:
  MidiOutputList outputs{{{kBuiltInSynthName, true, {}}}, {}};  // what the menu and start-up see
  std::string openProblem;                                      // what every opening reports; empty for sound
  std::vector<int32_t> opened;                                  // device numbers opened, in order

  MidiOutputList MidiOutputs() override { return outputs; }
  std::unique_ptr<MidiOut> OpenMidiOutput(int32_t device, std::string& problem) override {
    opened.push_back(device);
    problem = openProblem;
    return std::make_unique<Silent>();
  }

 private:
  struct Silent : MidiOut {
    void Send(uint32_t) override {}
    void Close() override {}
  };
};

}  // namespace swarm
