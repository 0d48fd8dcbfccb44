// Where the musicians' notes go: a MIDI output taking short messages the way the
// Windows multimedia call does (four bytes in one 32-bit value, status in the low byte).
#pragma once

#include <cstdint>

namespace swarm {

constexpr uint8_t kProgramChange = 0xC0;  // on channel 1
constexpr uint8_t kNoteOn = 0x90;         // on channel 1
constexpr uint8_t kControlChange = 0xB0;  // on channel 1
constexpr uint8_t kAllSoundOff = 120;     // controller number
constexpr uint8_t kAllNotesOff = 123;     // controller number
constexpr uint8_t kMusicVelocity = 100;   // data 2 of every message the musicians send

// Packs status, data 1 and data 2 into a short message, low byte first; byte 3 is zero.
constexpr uint32_t ShortMessage(uint32_t status, uint32_t data1, uint32_t data2) {
  return (status & 0xFFu) | ((data1 & 0xFFu) << 8) | ((data2 & 0xFFu) << 16);
}

// Program change on channel 1; data 2 is 100, which a receiver ignores.
constexpr uint32_t ProgramChangeMessage(int32_t program) {
  return ShortMessage(kProgramChange, static_cast<uint32_t>(program), kMusicVelocity);
}

// Note on, channel 1, velocity 100.
constexpr uint32_t NoteOnMessage(int32_t note) {
  return ShortMessage(kNoteOn, static_cast<uint32_t>(note), kMusicVelocity);
}

constexpr uint8_t StatusByte(uint32_t message) { return message & 0xFFu; }
constexpr uint8_t Data1Byte(uint32_t message) { return (message >> 8) & 0xFFu; }
constexpr uint8_t Data2Byte(uint32_t message) { return (message >> 16) & 0xFFu; }

// A MIDI output. Sending never fails loudly: an output that could not be opened, or
// has been closed, ignores what it is sent.
class MidiOut {
 public:
  virtual ~MidiOut() = default;

  // Sends one short message (status in the low byte).
  virtual void Send(uint32_t message) = 0;

  // Stops every sounding note on all 16 channels (all-sound-off and all-notes-off).
  virtual void SilenceAll();

  // Silences what still sounds, then releases the output; later sends are ignored.
  // Closing twice is harmless.
  virtual void Close() = 0;
};

}  // namespace swarm
