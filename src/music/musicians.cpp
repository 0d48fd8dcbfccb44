#include "music/musicians.h"

#include <charconv>
#include <cmath>

#include "num/decimal.h"
#include "num/real_fields.h"
#include "sim/kinematics.h"

namespace swarm {

int32_t NoteForValue(int32_t a, int32_t b) {
  if (b == 0) b = 1;
  // 64 bits: INT32_MIN rem -1 and r x 47 would overflow 32.
  const int64_t r = static_cast<int64_t>(a) % b;
  return static_cast<int32_t>(r * 47 / b + 35);
}

int32_t NoteForHeading(Real heading, int32_t keyboard_mode) {
  if (keyboard_mode == 0) return NoteForValue(static_cast<int32_t>(TruncToInt64(heading + 3.14159_r)), 7);
  return NoteForValue(static_cast<int32_t>(TruncToInt64((heading + 3) * 100)), 628);
}

std::string FormatNoteLine(int32_t agent, int32_t note, Real heading) {
  char text[kDecimalCapacity];
  const int length = FormatDecimal(FieldsOf(heading), 15, text);
  return std::to_string(agent) + "   " + std::to_string(note) + "   " + std::string(text, static_cast<size_t>(length));
}

namespace {

// The musician slots are read whatever Population is; an index outside the table
// (which no control produces) reads as an agent at rest.
Real HeadingOfSlot(const World& w, int32_t slot) {
  if (slot < 0 || slot >= w.SlotCount()) return 0;
  return Heading(w.AgentTable[static_cast<size_t>(slot)]);
}

void PlayNote(MidiOut& out, int32_t program, int32_t note) {
  // Both players share channel 1, so each note brings its own instrument.
  out.Send(ProgramChangeMessage(program));
  out.Send(NoteOnMessage(note));
}

}  // namespace

std::vector<std::string> SoundTick(World& w, MidiOut& out) {
  std::vector<std::string> lines;
  const Real heading1 = HeadingOfSlot(w, w.Player1Agent);
  const Real heading2 = HeadingOfSlot(w, w.Player2Agent);
  w.Note1 = NoteForHeading(heading1, w.KeyboardMode);
  w.Note2 = NoteForHeading(heading2, w.KeyboardMode);
  if (w.Note1 != w.LastNote1) {
    lines.push_back(FormatNoteLine(w.Player1Agent, w.Note1, heading1));
    PlayNote(out, w.Instrument1, w.Note1);
  }
  w.LastNote1 = w.Note1;
  // One player: LastNote2 keeps its old value, so player 2 plays at once when it returns.
  if (w.OnePlayer) return lines;
  if (w.Note2 != w.LastNote2) {
    lines.push_back(FormatNoteLine(w.Player2Agent, w.Note2, heading2));
    PlayNote(out, w.Instrument2, w.Note2);
  }
  w.LastNote2 = w.Note2;
  return lines;
}

void SendStartupProgram(const World& w, MidiOut& out) { out.Send(ProgramChangeMessage(w.Instrument1)); }

int32_t PickMusician(World& w, std::optional<int32_t> nearest) {
  const int32_t dropped = w.Player2Agent;
  w.Player2Agent = w.Player1Agent;
  if (nearest.has_value()) w.Player1Agent = *nearest;
  return dropped;
}

std::optional<int32_t> ProgramForInstrumentItem(int32_t item) {
  // General MIDI programs counted from 0: Music Box, Glockenspiel, Electric Piano 1, Breath Noise.
  constexpr int32_t kPrograms[] = {10, 9, 4, 121};
  if (item < 0 || item >= 4) return std::nullopt;
  return kPrograms[item];
}

std::optional<int32_t> SoundIntervalForItem(int32_t item) {
  if (item < 0) return std::nullopt;  // a cleared group would divide by zero
  return 1000 / (item + 1);
}

MusicVariation DrawMusicVariation(World& w, int32_t music_item) {
  if (RandomInt(w, 6) == 5) return {true, music_item == 0 ? 1 : 0};
  return {false, RandomInt(w, 5)};
}

}  // namespace swarm
