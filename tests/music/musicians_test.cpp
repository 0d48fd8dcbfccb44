#include "music/musicians.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "support/recording_midi_out.h"

namespace swarm {
namespace {

constexpr Real kPi = std::numbers::pi_v<long double>;

TEST(NoteForValue, Table) {
  struct Case {
    int32_t a, b, note;
  };
  const Case cases[] = {
      {0, 7, 35},
      {1, 7, 41},
      {2, 7, 48},
      {3, 7, 55},
      {4, 7, 61},
      {5, 7, 68},
      {6, 7, 75},
      {614, 628, 80},
      {300, 628, 57},
      {-13, 628, 35},
      {-14, 628, 34},
      {5, 0, 35},
      {9, 7, 48},
      {INT32_MIN, -1, 35},
      {INT32_MAX, 628, 79},  // rem 595; 595 x 47 / 628 = 44, plus 35
  };
  for (const Case& c : cases) EXPECT_EQ(NoteForValue(c.a, c.b), c.note) << c.a << " rem " << c.b;
}

TEST(NoteForHeading, BothKeyboards) {
  struct Case {
    Real heading;
    int32_t mode, note;
  };
  const Case cases[] = {
      {0, 0, 55}, {kPi / 2, 0, 61}, {-kPi / 2, 0, 41}, {kPi, 0, 75}, {-kPi, 0, 35},
      {0, 1, 57}, {kPi, 1, 80},     {-kPi, 1, 34},     {-3, 1, 35},  {kPi / 4, 0, 55},
  };
  for (const Case& c : cases) EXPECT_EQ(NoteForHeading(c.heading, c.mode), c.note) << c.heading;
}

TEST(FormatNoteLine, FifteenSignificantDigits) {
  EXPECT_EQ(FormatNoteLine(12, 55, kPi / 4), "12   55   0.785398163397448");
  EXPECT_EQ(FormatNoteLine(0, 57, 0), "0   57   0");
  EXPECT_EQ(FormatNoteLine(3, 34, -kPi), "3   34   -3.14159265358979");
  EXPECT_EQ(FormatNoteLine(699, 61, 1.5), "699   61   1.5");
}

// A world whose musicians move in chosen directions; notes under the "7" keys.
class SoundTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w->KeyboardMode = 0;
    Aim(w->Player1Agent, 0);        // note 55
    Aim(w->Player2Agent, kPi / 2);  // note 61
  }
  void Aim(int32_t slot, Real heading) {
    w->AgentTable[slot].DX = 2 * std::cos(heading);
    w->AgentTable[slot].DY = 2 * std::sin(heading);
  }

  std::unique_ptr<World> w = std::make_unique<World>();
  RecordingMidiOut out;
};

TEST_F(SoundTickTest, FirstTickPlaysBothPlayersWithTheirInstruments) {
  w->Population = 3;  // slot 15 is read although it is not live
  const std::vector<std::string> lines = SoundTick(*w, out);
  // Program change Music Box (10), note 55, program change Rhodes (4), note 61.
  EXPECT_EQ(out.messages, (std::vector<uint32_t>{0x00640AC0, 0x00643790, 0x006404C0, 0x00643D90}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0   55   0");
  EXPECT_EQ(lines[1].substr(0, 10), "15   61   ");
  EXPECT_EQ(w->LastNote1, 55);
  EXPECT_EQ(w->LastNote2, 61);
}

TEST_F(SoundTickTest, OnlyChangedNotesArePlayed) {
  SoundTick(*w, out);
  out.messages.clear();
  EXPECT_TRUE(SoundTick(*w, out).empty());
  Aim(w->Player1Agent, 0.5);  // same key of the seven: nothing
  EXPECT_TRUE(SoundTick(*w, out).empty());
  EXPECT_TRUE(out.messages.empty());

  w->Instrument2 = 121;
  Aim(w->Player2Agent, -kPi / 2);  // note 41
  const std::vector<std::string> lines = SoundTick(*w, out);
  EXPECT_EQ(out.messages, (std::vector<uint32_t>{ProgramChangeMessage(121), NoteOnMessage(41)}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 10), "15   41   ");
}

TEST_F(SoundTickTest, OnePlayerSendsAndLogsOnlyPlayerOne) {
  w->OnePlayer = true;
  w->Player1Agent = 12;
  w->AgentTable[12].DX = 1;
  w->AgentTable[12].DY = 1;
  const std::vector<std::string> lines = SoundTick(*w, out);
  EXPECT_EQ(lines, std::vector<std::string>{"12   55   0.785398163397448"});
  EXPECT_EQ(out.messages, (std::vector<uint32_t>{ProgramChangeMessage(10), NoteOnMessage(55)}));
  // Player 2's note is still worked out, but its last note is not moved on.
  EXPECT_EQ(w->Note2, 61);
  EXPECT_EQ(w->LastNote2, 0);

  // Back to two players: player 2 plays at once, player 1 has not changed.
  w->OnePlayer = false;
  out.messages.clear();
  SoundTick(*w, out);
  EXPECT_EQ(out.messages, (std::vector<uint32_t>{ProgramChangeMessage(4), NoteOnMessage(61)}));
}

TEST_F(SoundTickTest, FortySevenKeysAndTheLoggedNoteIsTheSentNote) {
  w->KeyboardMode = 1;
  Aim(w->Player1Agent, 1.0);
  SoundTick(*w, out);
  ASSERT_EQ(out.messages.size(), 4u);
  const int32_t expected = 64;  // heading 1 is value 400 of 628: 400 x 47 / 628 = 29, plus 35
  EXPECT_EQ(Data1Byte(out.messages[1]), expected);
  EXPECT_EQ(w->Note1, expected);
}

TEST(PickMusician, TwoPlaceShiftRegister) {
  World w;
  EXPECT_EQ(PickMusician(w, 7), 15);  // the first pick drops the initial player 2
  EXPECT_EQ(PickMusician(w, 9), 0);   // the second drops the initial player 1
  EXPECT_EQ(w.Player1Agent, 9);
  EXPECT_EQ(w.Player2Agent, 7);
  // Nothing near the click: both players end on the same agent.
  EXPECT_EQ(PickMusician(w, std::nullopt), 7);
  EXPECT_EQ(w.Player1Agent, 9);
  EXPECT_EQ(w.Player2Agent, 9);
}

TEST(MusicControls, InstrumentProgramsAndNoteIntervals) {
  const std::optional<int32_t> programs[] = {std::nullopt, 10, 9, 4, 121, std::nullopt};
  for (int32_t item = -1; item <= 4; ++item) EXPECT_EQ(ProgramForInstrumentItem(item), programs[item + 1]);
  const std::optional<int32_t> intervals[] = {std::nullopt, 1000, 500, 333, 250, 200, 166};
  for (int32_t item = -1; item <= 5; ++item) EXPECT_EQ(SoundIntervalForItem(item), intervals[item + 1]);
}

TEST(MusicControls, StartupSelectsPlayerOnesInstrument) {
  World w;
  RecordingMidiOut out;
  SendStartupProgram(w, out);
  EXPECT_EQ(out.messages, std::vector<uint32_t>{0x00640AC0});
}

TEST(MusicVariation, TogglesOneTimeInSixElseChoosesOneToFive) {
  World w;
  w.Rng.Seed(7);
  int toggles = 0;
  for (int i = 0; i < 600; ++i) {
    World shadow;
    shadow.Rng = w.Rng;
    const MusicVariation v = DrawMusicVariation(w, i % 3 - 1);
    // The first draw decides; only the notes-per-second choice draws again.
    const bool toggled = RandomInt(shadow, 6) == 5;
    ASSERT_EQ(v.ToggleMusic, toggled);
    if (toggled) {
      ++toggles;
      EXPECT_EQ(v.Item, i % 3 - 1 == 0 ? 1 : 0);
      EXPECT_EQ(w.Rng.State, shadow.Rng.State);
    } else {
      EXPECT_EQ(v.Item, RandomInt(shadow, 5));
      EXPECT_EQ(w.Rng.State, shadow.Rng.State);
    }
  }
  EXPECT_GT(toggles, 50);
  EXPECT_LT(toggles, 150);
}

}  // namespace
}  // namespace swarm
