#include "io/session_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "support/test_world.h"

namespace swarm {
namespace {

// Agents that ran away: every kind of 80-bit value the motion can leave behind.
Session AwkwardSession() {
  Session s;
  s.Seed = 4000000000u;
  auto w = test::MakeWorld(640, 480, 700, 11);
  w->AgentTable[0].X = std::numeric_limits<Real>::quiet_NaN();
  w->AgentTable[0].Y = -std::numeric_limits<Real>::infinity();
  w->AgentTable[1].DX = std::numeric_limits<Real>::denorm_min();
  w->AgentTable[1].DY = -0.0L;
  w->AgentTable[2].X = 1.0L / 3.0L;  // needs all 64 bits of the significand
  w->AgentTable[999].SpacingPrev = std::numeric_limits<Real>::max();
  w->AgentTable[3].HeadwayNow = std::nan("7");
  w->AgentTable[4].DrawScale = 0.1f;
  w->AgentTable[5].Hidden = 1;
  w->SumDX = -std::numeric_limits<double>::infinity();
  w->Gravitation = 0.1L;
  w->Rng.State = 0xFEDCBA9876543210ull;
  w->Obstacles[1].Visible = true;
  w->CursorX = INT32_MIN;
  *s.State = *w;
  s.Controls = {{"TrackBarPopulation", "bar", 700, 700, "", false},
                {"RadioGroupRules", "radio", 2, 0, "", false},
                {"EditPop", "edit", 0, 0, "7\"0\\", false},
                {"TimerRules", "timer", 5000, 0, "", true}};
  s.BitmapWidth = 3;
  s.BitmapHeight = 2;
  s.Pixels = {0xFF000000u, 0xFF000000u, 0xFF123456u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  return s;
}

bool SameBits(const Real& a, const Real& b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(SessionFile, RoundTripsBitForBit) {
  const Session s = AwkwardSession();
  const std::string text = FormatSession(s);
  Session back;
  ASSERT_EQ(ParseSession(text, &back), "");
  // Written again, the text is the same, byte for byte: nothing was lost or rounded.
  EXPECT_EQ(FormatSession(back), text);
  EXPECT_EQ(back.Seed, s.Seed);
  EXPECT_EQ(back.Controls, s.Controls);
  EXPECT_EQ(back.Pixels, s.Pixels);
  EXPECT_EQ(back.State->Rng.State, s.State->Rng.State);
  for (int i = 0; i < kSlotCount; ++i) {
    const Agent& a = s.State->AgentTable[i];
    const Agent& b = back.State->AgentTable[i];
    ASSERT_TRUE(SameBits(a.X, b.X) && SameBits(a.Y, b.Y) && SameBits(a.DX, b.DX) && SameBits(a.DY, b.DY) &&
                SameBits(a.PrevX, b.PrevX) && SameBits(a.SpacingPrev, b.SpacingPrev))
        << "agent " << i;
    ASSERT_EQ(std::memcmp(&a.HeadwayNow, &b.HeadwayNow, sizeof(double)), 0) << "agent " << i;
    ASSERT_EQ(a.TrianglePoints, b.TrianglePoints);
    ASSERT_EQ(a.Color, b.Color);
  }
  EXPECT_TRUE(std::signbit(back.State->AgentTable[1].DY));
  EXPECT_EQ(back.State->Obstacles[1].Visible, true);
  EXPECT_EQ(back.State->CursorX, INT32_MIN);
}

// Replaces the first occurrence of from in text by to.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The file spells each value from its format's fields, the same on every processor:
// an extended real as sign and exponent in 4 hex digits, then the significand in 16;
// doubles and floats as their bits. These spellings are what other platforms read.
TEST(SessionFile, SpellsValuesByTheirFormatNotTheMemory) {
  const Session s = AwkwardSession();
  const std::string text = FormatSession(s);
  for (const char* spelled : {"\"3ffdaaaaaaaaaaaaaaab\"",   // 1/3, all 64 bits of the significand
                              "\"00000000000000000001\"",   // the smallest denormal
                              "\"80000000000000000000\"",   // -0
                              "\"ffff8000000000000000\"",   // -infinity
                              "\"7fffc000000000000000\"",   // the quiet NaN
                              "\"fff0000000000000\"",       // the double -infinity
                              "\"3dcccccd\""}) {            // the float 0.1
    EXPECT_NE(text.find(spelled), std::string::npos) << spelled;
  }
  // A value read back is put together from those fields.
  Session back;
  ASSERT_EQ(ParseSession(Edited(text, "\"3ffdaaaaaaaaaaaaaaab\"", "\"c0008000000000000001\""), &back), "");
  EXPECT_EQ(back.State->AgentTable[2].X, -(2.0L + 0x1p-62L));
}

TEST(SessionFile, BadFilesNameTheFieldAndLeaveTheTargetAlone) {
  const std::string good = FormatSession(AwkwardSession());
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // part of the message
  };
  const Case cases[] = {
      {"empty", "", "not a JSON text"},
      {"truncated", good.substr(0, good.size() / 2), "not a JSON text"},
      {"not a session", "[1, 2]", "not a session"},
      {"other program", Edited(good, "swarmsim session", "something else"), "program"},
      {"wrong version", Edited(good, "\"format\": 1", "\"format\": 2"), "format: 2 is not 1"},
      {"missing format", Edited(good, "\"format\": 1,", ""), "format: missing"},
      {"missing field", Edited(good, "\"RuleIndex\": ", "\"Rule\": "), "world.settings.RuleIndex: missing"},
      {"out of range", Edited(good, "\"RuleIndex\": 2", "\"RuleIndex\": 23"), "RuleIndex: out of range 0..22"},
      {"beyond 32 bits", Edited(good, "\"RuleIndex\": 2", "\"RuleIndex\": 4294967298"), "RuleIndex: out of range"},
      {"fraction", Edited(good, "\"RuleIndex\": 2", "\"RuleIndex\": 2.5"), "RuleIndex: not a whole number"},
      {"bad real", Edited(good, "\"Gravitation\": \"", "\"Gravitation\": \"x"), "Gravitation: not an 80-bit real"},
      {"unnormal real", Edited(good, "\"LaunchSpeed\": \"", "\"LaunchSpeed\": \"3fff0"), "LaunchSpeed: not an 80-bit"},
      {"NaN where none may be", Edited(good, "\"SunX\": \"", "\"SunX\": \"7fffc000000000000000\", \"x\": \""),
       "SunX: not a finite number"},
      {"decimal real", Edited(good, "\"SunY\": \"", "\"SunY\": 1.5, \"y\": \""), "SunY: not an 80-bit"},
      {"index out of the table", Edited(good, "\"Target\": ", "\"Target\": 1000, \"t\": "), "Target: out of range 0..999"},
      {"short agent table", Edited(good, "\"agents\": [", "\"agents\": [" + std::string("{},")), "agents: not a list of 1000"},
      {"huge control count", Edited(good, "\"controls\": [", "\"controls\": [" + [] {
         std::string many;
         for (int k = 0; k < 1001; ++k) many += "{\"name\": \"a\", \"kind\": \"edit\", \"text\": \"\"},";
         return many;
       }()), "more than the form holds"},
      {"unknown kind", Edited(good, "\"kind\": \"radio\"", "\"kind\": \"dial\""), "controls[1].kind"},
      {"bitmap too short", Edited(good, "\"runs\": \"2:", "\"runs\": \"1:"), "bitmap.runs"},
      {"bitmap too long", Edited(good, "\"runs\": \"2:", "\"runs\": \"9:"), "bitmap.runs"},
      {"bad generator", Edited(good, "\"Generator\": \"fedc", "\"Generator\": \"fedx"), "Generator: not 16 hex"},
  };

  for (const Case& c : cases) {
    Session target = AwkwardSession();
    target.State->AgentTable[7].X = 42;
    const std::string before = FormatSession(target);
    const std::string error = ParseSession(c.text, &target);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(FormatSession(target), before) << c.what << ": the target changed";
  }
}

TEST(SessionFile, ApplyKeepsTheProcessScanChoice) {
  const Session s = AwkwardSession();
  auto w = test::MakeWorld(900, 900, 300, 1);
  w->BruteForceScan = true;
  ApplySessionWorld(*s.State, *w);
  EXPECT_TRUE(w->BruteForceScan);
  EXPECT_EQ(w->Rng.State, s.State->Rng.State);
  EXPECT_EQ(w->WorldWidth, 640);
  EXPECT_TRUE(SameBits(w->AgentTable[2].X, s.State->AgentTable[2].X));
}

}  // namespace
}  // namespace swarm
