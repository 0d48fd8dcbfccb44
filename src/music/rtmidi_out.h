// System MIDI output ports (ALSA sequencer through RtMidi): external synthesizers,
// software synthesizers that listen on a port, MIDI interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/midi_out.h"

namespace swarm {

// The system's MIDI output ports, in port order, and why there are none when listing failed.
struct MidiPortList {
  std::vector<std::string> Ports;  // port names
  std::string Problem;             // one line; empty when the system could be asked
};

class RtMidiOut : public MidiOut {
 public:
  // Opens system output port number port (as listed by ListPorts).
  explicit RtMidiOut(uint32_t port);
  ~RtMidiOut() override;
  RtMidiOut(const RtMidiOut&) = delete;
  RtMidiOut& operator=(const RtMidiOut&) = delete;

  void Send(uint32_t message) override;
  void Close() override;

  // True while the port is open.
  bool Sounding() const;

  // Why the port could not be opened, in one line; empty when open.
  const std::string& Problem() const;

  // Lists the output ports. Never throws: without a MIDI system the list is empty.
  static MidiPortList ListPorts();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Number of bytes a short message with this status byte carries (0: not a short message).
int ShortMessageLength(uint8_t status);

}  // namespace swarm
