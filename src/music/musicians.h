// The two musicians: their headings turned into notes at each sound tick, played on a
// MIDI output when a note changes and logged for the memo; the musician pick and the
// world side of the music controls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "music/midi_out.h"
#include "sim/world.h"

namespace swarm {

// Note number for value a on a keyboard of b keys spread over 47 semitones from note 35:
// (a rem b) x 47 / b + 35, both divisions truncating toward zero; b = 0 counts as 1.
int32_t NoteForValue(int32_t a, int32_t b);

// The note a heading gives under keyboard mode 0 ("7" keys) or any other ("47" keys).
int32_t NoteForHeading(Real heading, int32_t keyboard_mode);

// One memo line: agent, three blanks, note, three blanks, heading with 15 significant
// digits, e.g. "12   55   0.785398163397448".
std::string FormatNoteLine(int32_t agent, int32_t note, Real heading);

// The sound tick (TimerSound): computes both notes and, for each player whose note
// changed since the last tick, sends a program change with its instrument and the note
// on; player 2 is skipped entirely when OnePlayer. Returns the memo lines, in order.
std::vector<std::string> SoundTick(World& w, MidiOut& out);

// Sends the program change of player 1's instrument that start-up sends on opening.
void SendStartupProgram(const World& w, MidiOut& out);

// Shift-left-click: the musician slots shift (player 1 becomes player 2) and nearest,
// when there is one, becomes player 1. Returns the dropped agent, which the caller
// redraws before the new Player1Agent.
int32_t PickMusician(World& w, std::optional<int32_t> nearest);

// MIDI program of instrument item 0 "Mbox", 1 "Glock", 2 "Rhodes", 3 "Breath";
// no value for any other item (the setting then keeps its value).
std::optional<int32_t> ProgramForInstrumentItem(int32_t item);

// TimerSound interval in ms for " Notes per Second " item 0..5 (1000, 500, 333, 250,
// 200, 166); no value for a cleared group (item -1), whose interval then stays.
std::optional<int32_t> SoundIntervalForItem(int32_t item);

// What TimerBeatsPerSecond asks the controller to select.
struct MusicVariation {
  bool ToggleMusic = false;  // true: select Item in " Music "; false: in " Notes per Second "
  int32_t Item = 0;          // the item to select
};

// The random draw of TimerBeatsPerSecond: one time in six toggle the music (music_item
// is the " Music " group's current item), else pick notes-per-second item 0..4.
MusicVariation DrawMusicVariation(World& w, int32_t music_item);

}  // namespace swarm
