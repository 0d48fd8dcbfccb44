// The musicians' group: music on or off, players, keys, note rate, instruments, the
// memo of notes played, the sound tick, and the choice of MIDI output.
#include "music/midi_out.h"
#include "music/musicians.h"
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

namespace {

using K = ControlKind;
constexpr int32_t P = -1;  // the parent's colour

constexpr char kMemoHeading[] = "Tag Note Direction";

// clang-format off
constexpr ControlRow kMusic[] = {
  // name, kind, parent, left, top, width, height, caption, items, min, max, initial, columns, colour, bold
  {"GroupBox2", K::GroupBox, "GroupBox8", 13, 268, 405, 141,
   " Assign Agents as Musicians (shift-left-click).  They will be colored white.  ", "", 0, 0, 0, 0, kInnerGroupColour, false},
  {"RadioGroupSound", K::RadioGroup, "GroupBox2", 10, 21, 66, 30, " Music ", "N|Y", 0, 0, 0, 2, kNestedRadioColour, false},
  {"RadioGroupVoices", K::RadioGroup, "GroupBox2", 82, 21, 62, 30, " Players ", "1|2", 0, 0, 1, 2, kNestedRadioColour, false},
  {"RadioGroupKeyboard", K::RadioGroup, "GroupBox2", 150, 21, 70, 30, " Keys ", "7|47", 0, 0, 1, 2, kNestedRadioColour, false},
  {"RadioGroupBeatsPerSecond", K::RadioGroup, "GroupBox2", 226, 21, 167, 30, " Notes per Second ", "1|2|3|4|5|6", 0, 0, 5, 6, kNestedRadioColour, false},
  // "Glock" is shown selected while Instrument1 keeps its starting program 10 (Music Box)
  // until an item is clicked.
  {"RadioGroupInstrument1", K::RadioGroup, "GroupBox2", 10, 60, 220, 30, " Player 1 Instrument ", "Mbox|Glock|Rhodes|Breath", 0, 0, 1, 4, kNestedRadioColour, false},
  {"RadioGroupInstrument2", K::RadioGroup, "GroupBox2", 10, 96, 220, 30, " Player 2 Instrument ", "Mbox|Glock|Rhodes|Breath", 0, 0, 2, 4, kNestedRadioColour, false},
  {"MemoProbe", K::Memo, "GroupBox2", 236, 67, 157, 62, kMemoHeading, "", 0, 0, 0, 0, P, false},
};
// clang-format on

// Stands in for an output when the platform has none, so a tick still computes notes.
class NoMidiOut : public MidiOut {
 public:
  void Send(uint32_t) override {}
  void SilenceAll() override {}
  void Close() override {}
};

}  // namespace

std::span<const ControlRow> MusicControls() { return kMusic; }

void Controller::ConnectMusicHandlers() {
  On(ui_.RadioGroupSound, &Controller::RadioGroupSoundClick);
  On(ui_.RadioGroupVoices, &Controller::RadioGroupVoicesClick);
  On(ui_.RadioGroupKeyboard, &Controller::RadioGroupKeyboardClick);
  On(ui_.RadioGroupInstrument1, &Controller::RadioGroupInstrument1Click);
  On(ui_.RadioGroupInstrument2, &Controller::RadioGroupInstrument2Click);
  On(ui_.RadioGroupBeatsPerSecond, &Controller::RadioGroupBeatsPerSecondClick);
  On(ui_.TimerSound, &Controller::TimerSoundTimer);
  On(ui_.TimerBeatsPerSecond, &Controller::TimerBeatsPerSecondTimer);
  // The memo's model starts empty; its heading is its first line.
  if (ui_.MemoProbe.Lines().empty()) ui_.MemoProbe.AddLine(kMemoHeading);
}

void Controller::RadioGroupSoundClick() {
  // Nothing is sent and the last notes are kept: the first tick plays only what changed.
  w_.MusicOn = ui_.RadioGroupSound.ItemIndex() == 1;
  ui_.TimerSound.SetEnabled(w_.MusicOn);
}

void Controller::RadioGroupVoicesClick() { w_.OnePlayer = ui_.RadioGroupVoices.ItemIndex() == 0; }

void Controller::RadioGroupKeyboardClick() { w_.KeyboardMode = ui_.RadioGroupKeyboard.ItemIndex(); }

void Controller::RadioGroupInstrument1Click() {
  if (auto program = ProgramForInstrumentItem(ui_.RadioGroupInstrument1.ItemIndex()))
    w_.Instrument1 = *program;
}

void Controller::RadioGroupInstrument2Click() {
  if (auto program = ProgramForInstrumentItem(ui_.RadioGroupInstrument2.ItemIndex()))
    w_.Instrument2 = *program;
}

void Controller::RadioGroupBeatsPerSecondClick() {
  if (auto ms = SoundIntervalForItem(ui_.RadioGroupBeatsPerSecond.ItemIndex()))
    ui_.TimerSound.SetInterval(*ms);
}

void Controller::TimerSoundTimer() {
  NoMidiOut none;
  const std::vector<std::string> lines = SoundTick(w_, midi_ ? *midi_ : static_cast<MidiOut&>(none));
  for (const std::string& line : lines) ui_.MemoProbe.AddLine(line);
}

void Controller::TimerBeatsPerSecondTimer() {
  RadioGroup& music = ui_.RadioGroupSound;
  const MusicVariation v = DrawMusicVariation(w_, music.ItemIndex());
  // Selecting through the groups runs their handlers, as a click would.
  if (v.ToggleMusic) {
    music.SetItemIndex(v.Item);
  } else {
    ui_.RadioGroupBeatsPerSecond.SetItemIndex(v.Item);
  }
}

void Controller::SelectMidiOutput(int32_t device) {
  if (closing_) return;
  // The old output goes first: its notes are silenced, and a device that allows one
  // user at a time is free again.
  if (midi_) midi_->Close();
  midi_.reset();
  midiProblem_.clear();
  midi_ = platform_.OpenMidiOutput(device, midiProblem_);
  midiDevice_ = device;
  if (midi_) SendStartupProgram(w_, *midi_);
}

}  // namespace swarm
