/*
 * Drives the form's music controls through a fake platform whose MIDI outputs record every
 * message, checking which output is opened, what program changes and notes each TimerSound tick
 * sends, and what the probe memo logs. Each output receives one program change when it opens, so
 * tests compare the tail of its message list from index 1. Switching outputs or closing the form
 * must send the 32-message silence once, and a platform that opens no output still lets the ticks
 * log.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "music/midi_out.h"
#include "support/form_fixture.h"

namespace swarm {
namespace {

using test::FormFixture;
using Messages = std::vector<uint32_t>;

// Copies the probe memo's lines into a vector that EXPECT_EQ can compare; the memo is looked up on
// every call, so lines logged since the last call are included.
std::vector<std::string> MemoLines(FormFixture& f) {
  const auto& lines = f.form.FindAs<Memo>("MemoProbe")->Lines();
  return {lines.begin(), lines.end()};
}

// Sets an agent's velocity, which the tick turns into a heading: (1, 1) is logged as
// 0.785398163397448 and (0, -1) as -1.5707963267949 below.
void Aim(FormFixture& f, int32_t agent, Real dx, Real dy) {
  f.w().AgentTable[static_cast<size_t>(agent)].DX = dx;
  f.w().AgentTable[static_cast<size_t>(agent)].DY = dy;
}

// What every output receives when it is closed: all sound and all notes off on 16 channels.
Messages Silence() {
  Messages m;
  // 0xB0 | ch is the control change status for channel ch, so two per channel make 32 messages,
  // the count the switch and close tests expect after the startup one.
  for (uint32_t ch = 0; ch < 16; ++ch) {
    m.push_back(ShortMessage(0xB0 | ch, 120, 0));
    m.push_back(ShortMessage(0xB0 | ch, 123, 0));
  }
  return m;
}

// Messages from index from onward; from must not exceed all.size(), and callers pass 1 to skip the
// startup program change or a size taken earlier.
Messages Tail(const Messages& all, size_t from) {
  return Messages(all.begin() + static_cast<ptrdiff_t>(from), all.end());
}

TEST(MusicPanel, StartupOpensDeviceZeroWithPlayer1Instrument) {
  FormFixture f;
  ASSERT_EQ(f.platform.midiDevices, std::vector<int32_t>{0});
  // At startup the output gets only one program change, to 10, the value Instrument1 holds.
  EXPECT_EQ(f.platform.midiOutputs[0]->messages, Messages{ProgramChangeMessage(10)});
  EXPECT_NE(f.form.Midi(), nullptr);
  EXPECT_EQ(MemoLines(f), std::vector<std::string>{"Tag Note Direction"});
  // The groups show "Glock" and "6" while the settings keep 10 and 200 ms until clicked.
  EXPECT_EQ(f.form.Radio("RadioGroupInstrument1").ItemIndex(), 1);
  EXPECT_EQ(f.w().Instrument1, 10);
  EXPECT_EQ(f.form.Tmr("TimerSound").Interval(), 200);
  EXPECT_FALSE(f.form.Tmr("TimerSound").Enabled());
}

TEST(MusicPanel, MusicSwitchAndNoteRateDriveTimerSound) {
  FormFixture f;
  Timer& sound = f.form.Tmr("TimerSound");
  f.form.Radio("RadioGroupSound").SetItemIndex(1);
  EXPECT_TRUE(f.w().MusicOn);
  EXPECT_TRUE(sound.Enabled());
  // The interval is 1000 / (item + 1), truncated: item 2 gives 333, item 0 gives 1000 and item 5
  // gives 166.
  for (auto [item, ms] : {std::pair{2, 333}, {0, 1000}, {5, 166}}) {
    f.form.Radio("RadioGroupBeatsPerSecond").SetItemIndex(item);
    EXPECT_EQ(sound.Interval(), ms) << "item " << item;
  }
  f.form.Radio("RadioGroupSound").SetItemIndex(0);
  EXPECT_FALSE(f.w().MusicOn);
  EXPECT_FALSE(sound.Enabled());
  // The one message is still the startup program change.
  EXPECT_EQ(f.platform.midiOutputs[0]->messages.size(), 1u) << "switching music sends nothing";
}

TEST(MusicPanel, TickPlaysAndLogsOnlyChangedNotes) {
  FormFixture f;
  f.w().Player1Agent = 12;
  f.form.Radio("RadioGroupKeyboard").SetItemIndex(0);     // "7" keys
  f.form.Radio("RadioGroupInstrument2").SetItemIndex(3);  // "Breath"
  Aim(f, 12, 1, 1);                                       // pi/4: note 55
  Aim(f, 15, 0, 1);                                       // pi/2: note 61
  f.form.Radio("RadioGroupSound").SetItemIndex(1);
  const Messages& sent = f.platform.midiOutputs[0]->messages;
  Timer& sound = f.form.Tmr("TimerSound");

  // Each player sends its program change before its note, player 1 (agent 12) first; 121 is the
  // program that "Breath" selects, and the memo gets one line per note.
  sound.Fire();
  EXPECT_EQ(Tail(sent, 1), (Messages{ProgramChangeMessage(10), NoteOnMessage(55), ProgramChangeMessage(121),
                                     NoteOnMessage(61)}));
  EXPECT_EQ(MemoLines(f), (std::vector<std::string>{"Tag Note Direction", "12   55   0.785398163397448",
                                                    "15   61   1.5707963267949"}));

  // Notes go out only when a heading changes, so the list stays at 1 + 4 = 5 messages.
  sound.Fire();  // no heading changed
  EXPECT_EQ(sent.size(), 5u);
  EXPECT_EQ(MemoLines(f).size(), 3u);

  Aim(f, 12, 0, -1);  // -pi/2: note 41; player 2 unchanged
  sound.Fire();
  // Only player 1 sends again, a program change and a note, and player 2 logs nothing new.
  EXPECT_EQ(Tail(sent, 5), (Messages{ProgramChangeMessage(10), NoteOnMessage(41)}));
  EXPECT_EQ(MemoLines(f).back(), "12   41   -1.5707963267949");
}

TEST(MusicPanel, OnePlayerSendsAndLogsPlayer1Only) {
  FormFixture f;
  f.form.Radio("RadioGroupVoices").SetItemIndex(0);  // "1"
  EXPECT_TRUE(f.w().OnePlayer);
  f.form.Radio("RadioGroupInstrument1").SetItemIndex(0);  // "Mbox"
  Aim(f, 0, 1, 0);                                        // heading 0, "47" keys: note 57
  Aim(f, 15, -1, 0);                                      // would play too with two players
  f.form.Radio("RadioGroupSound").SetItemIndex(1);
  // With one voice only agent 0 is sent and logged, though agent 15 is aimed as well.
  f.form.Tmr("TimerSound").Fire();
  EXPECT_EQ(Tail(f.platform.midiOutputs[0]->messages, 1),
            (Messages{ProgramChangeMessage(10), NoteOnMessage(57)}));
  EXPECT_EQ(MemoLines(f), (std::vector<std::string>{"Tag Note Direction", "0   57   0"}));
}

TEST(MusicPanel, SelectingAnOutputSilencesAndClosesTheOldOne) {
  FormFixture f;
  f.form.Radio("RadioGroupInstrument1").SetItemIndex(3);  // "Breath"
  f.platform.nextMidiProblem = "No sound: there is no MIDI output port 1.";
  f.form.SelectMidiOutput(2);

  // The new device is the second one opened; the old output gets the silence after its startup
  // message, and the new one starts with the 121 chosen while the old output was current.
  ASSERT_EQ(f.platform.midiDevices, (std::vector<int32_t>{0, 2}));
  const RecordingMidiOut& old = *f.platform.midiOutputs[0];
  EXPECT_TRUE(old.closed);
  EXPECT_EQ(Tail(old.messages, 1), Silence());
  EXPECT_EQ(f.platform.midiOutputs[1]->messages, Messages{ProgramChangeMessage(121)});
  EXPECT_EQ(f.form.MidiDevice(), 2);
  EXPECT_EQ(f.form.MidiProblem(), "No sound: there is no MIDI output port 1.");

  // Notes now go to the new output only.
  f.form.Radio("RadioGroupSound").SetItemIndex(1);
  f.form.Tmr("TimerSound").Fire();
  // 33 = 1 startup message + 32 of silence; the new output has 1 + 2 program-change-and-note pairs
  // = 5.
  EXPECT_EQ(old.messages.size(), 33u);
  EXPECT_EQ(f.platform.midiOutputs[1]->messages.size(), 5u);
}

TEST(MusicPanel, CloseSilencesTheOutputAndLaterTicksAreHarmless) {
  FormFixture f;
  f.form.Radio("RadioGroupSound").SetItemIndex(1);
  f.form.Tmr("TimerSound").Fire();
  const RecordingMidiOut& out = *f.platform.midiOutputs[0];
  const size_t before = out.messages.size();
  f.form.FormClose();
  EXPECT_TRUE(out.closed);
  EXPECT_EQ(Tail(out.messages, before), Silence());
  Aim(f, 0, -1, 0);  // a new note, on a closed output
  f.form.TimerSoundTimer();
  f.form.FormClose();  // the window's own close after "Exit"
  // Only one silence: the tick after close sends nothing and the second FormClose adds no second
  // silence, so the total grows by exactly 32.
  EXPECT_EQ(out.messages.size(), before + 32);
}

// The headless runner's platform has no MIDI: the music still runs and logs.
TEST(MusicPanel, WithoutAnyOutputTheTickStillLogs) {
  struct NoMidiPlatform : test::FakePlatform {
    // Calling the base Platform version instead of FakePlatform's opens no recording output, so
    // Midi() stays null and MidiProblem() stays empty.
    std::unique_ptr<MidiOut> OpenMidiOutput(int32_t device, std::string& problem) override {
      return Platform::OpenMidiOutput(device, problem);
    }
  };
  auto world = std::make_unique<World>();
  test::RecordingCanvas canvas;
  NoMidiPlatform platform;
  Controller form(*world, canvas, platform);
  form.Start(900, 900, 1);
  EXPECT_EQ(form.Midi(), nullptr);
  EXPECT_EQ(form.MidiProblem(), "");
  form.Radio("RadioGroupSound").SetItemIndex(1);
  form.Tmr("TimerSound").Fire();
  // The header plus one line per player, the same as with an output.
  EXPECT_EQ(form.FindAs<Memo>("MemoProbe")->Lines().size(), 3u);
  form.FormClose();
}

TEST(MusicPanel, NoteRateTimerTogglesMusicOrPicksOneToFive) {
  FormFixture f;
  f.form.Tmr("TimerBeatsPerSecond").SetEnabled(true);
  int toggles = 0;
  // 120 fires leave room for the random choice both to toggle the music and to pick note rates;
  // the item chosen last sets the interval checked below.
  for (int i = 0; i < 120; ++i) {
    const bool was_on = f.w().MusicOn;
    f.form.Tmr("TimerBeatsPerSecond").Fire();
    if (f.w().MusicOn != was_on) ++toggles;
    // The " Music " group and its timer always agree, whoever set them.
    EXPECT_EQ(f.form.Tmr("TimerSound").Enabled(), f.form.Radio("RadioGroupSound").ItemIndex() == 1);
  }
  EXPECT_GT(toggles, 0);
  const int32_t item = f.form.Radio("RadioGroupBeatsPerSecond").ItemIndex();
  EXPECT_LT(item, 5) << "\"6\" is never picked";
  EXPECT_EQ(f.form.Tmr("TimerSound").Interval(), 1000 / (item + 1));
}

}  // namespace
}  // namespace swarm
