#include "io/session_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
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
  // The picture is the world's size: mostly one colour, a few runs of others.
  s.BitmapWidth = 640;
  s.BitmapHeight = 480;
  s.Pixels.assign(640 * 480, 0xFF000000u);
  s.Pixels[2] = 0xFF123456u;
  std::fill(s.Pixels.begin() + 3, s.Pixels.begin() + 700, 0xFFFFFFFFu);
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
  for (int i = 0; i < kDefaultSlotCount; ++i) {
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

// The text with the value of the first field called key (one field a line) replaced by value.
std::string WithField(std::string text, const std::string& key, const std::string& value) {
  const std::string from = "\"" + key + "\": ";
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return text;
  const size_t begin = at + from.size();
  size_t end = text.find('\n', begin);
  if (text[end - 1] == ',') --end;
  text.replace(begin, end - begin, value);
  return text;
}

// The text without the line of the first field called key.
std::string Without(std::string text, const std::string& key) {
  const size_t at = text.find("\"" + key + "\": ");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return text;
  const size_t begin = text.rfind('\n', at) + 1;
  text.erase(begin, text.find('\n', at) + 1 - begin);
  return text;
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
      {"missing field", Without(good, "RuleIndex"), "world.settings.RuleIndex: missing"},
      {"renamed field", Edited(good, "\"RuleIndex\": ", "\"Rule\": "),
       "world.settings.Rule: not a field of a session"},
      {"out of range", Edited(good, "\"RuleIndex\": 2", "\"RuleIndex\": 23"),
       "RuleIndex: out of range 0..22"},
      {"beyond 32 bits", Edited(good, "\"RuleIndex\": 2", "\"RuleIndex\": 4294967298"),
       "RuleIndex: out of range"},
      {"fraction", Edited(good, "\"RuleIndex\": 2", "\"RuleIndex\": 2.5"), "RuleIndex: not a whole number"},
      {"bad real", Edited(good, "\"Gravitation\": \"", "\"Gravitation\": \"x"),
       "Gravitation: not an 80-bit real"},
      {"unnormal real", Edited(good, "\"LaunchSpeed\": \"", "\"LaunchSpeed\": \"3fff0"),
       "LaunchSpeed: not an 80-bit"},
      {"NaN where none may be", WithField(good, "SunX", "\"7fffc000000000000000\""),
       "SunX: not a finite number"},
      {"decimal real", WithField(good, "SunY", "1.5"), "SunY: not an 80-bit"},
      {"index out of the table", WithField(good, "Target", "1000"), "Target: out of range 0..999"},
      {"long agent table", Edited(good, "\"agents\": [", "\"agents\": [" + std::string("{},")),
       "world.agents: 1001 slots, more than the 1000 of a world of 700 agents"},
      {"huge control count",
       Edited(
           good, "\"controls\": [",
           "\"controls\": [" +
               [] {
                 std::string many;
                 for (int k = 0; k < 1001; ++k)
                   many += "{\"name\": \"a\", \"kind\": \"edit\", \"text\": \"\"},";
                 return many;
               }()),
       "controls: a list longer than 1000"},
      {"unknown kind", Edited(good, "\"kind\": \"radio\"", "\"kind\": \"dial\""), "controls[1].kind"},
      {"bitmap too short", Edited(good, "\"runs\": \"2:", "\"runs\": \"1:"), "bitmap.runs"},
      {"bitmap too long", Edited(good, "\"runs\": \"2:", "\"runs\": \"9:"), "bitmap.runs"},
      {"bad generator", Edited(good, "\"Generator\": \"fedc", "\"Generator\": \"fedx"),
       "Generator: not 16 hex"},
      // Where the text stops being JSON, by line and column.
      {"unreadable", "{\n \"program\": x}", "not a JSON text: unreadable at line 2, column 13"},
      {"cut short", "{\n \"program\": ", "not a JSON text: cut short at line 2, column 13 (the end)"},
      {"format as text", WithField(good, "format", "\"1\""), "format: \"1\" is not a whole number"},
      // Nothing is built for what a session never holds.
      {"unknown key", Edited(good, "\"Population\": ", "\"Extra\": [1, 2, 3], \"Population\": "),
       "world.settings.Extra: not a field of a session"},
      {"unknown key at the top",
       Edited(good, "\"seed\": ", "\"numbers\": [" + std::string(3000, '1') + "], \"seed\": "),
       "numbers: not a field of a session"},
      // Refused where it shows, with nothing after it read.
      {"deep nesting", "{\"world\": " + std::string(200000, '[') + std::string(200000, ']') + "}",
       "byte 16 (line 1, column 16): nested deeper than a session (6 levels)"},
      {"no object", std::string(200000, '['),
       "byte 1 (line 1, column 1): not a session, which starts with \"{\""},
      // Values the panel, a gesture or a step could never produce, where the code would overflow.
      {"obstacle at the far edge", WithField(WithField(good, "Left", "2147483647"), "Width", "188"),
       "Obstacles[0].Left: Left + Width beyond 2147483647"},
      {"obstacle wider than a world", WithField(good, "Height", "2147483647"),
       "Obstacles[0].Height: out of range 0..16384"},
      {"measure radius at the top", WithField(good, "MeasureRadius", "2147483647"),
       "MeasureRadius: out of range 0..8192"},
      {"measure radius at the bottom", WithField(good, "MeasureRadius", "-2147483648"),
       "MeasureRadius: out of range"},
      {"cyan beyond a colour", WithField(good, "CyanColor", "16777216"),
       "CyanColor: out of range 0..16777215"},
      {"sight radius unbounded", WithField(good, "SightRadius", "1000000"),
       "SightRadius: out of range 1..800"},
      // The picture must be the world's: checked before any pixel is made.
      {"picture of another size", WithField(WithField(good, "width", "16384"), "height", "16384"),
       "bitmap: 16384x16384 is not the world's 640x480"},
      {"edit text beyond what an edit box takes",
       WithField(good, "text", "\"" + std::string(kMaxEditTextBytes + 1, 'a') + "\""),
       "controls[2].text: longer than"},
      {"edit text not UTF-8", WithField(good, "text", "\"\xff\""), "not a JSON text"},
      {"edit text with a lone surrogate", WithField(good, "text", "\"\\udcff\""), "not a JSON text"},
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

// Hex digits in either case read as the same bits: a file edited by hand or another tool.
TEST(SessionFile, UppercaseHexReadsAsLowercase) {
  const std::string good = FormatSession(AwkwardSession());
  std::string upper = good;
  size_t changed = 0;
  for (size_t at = upper.find("\": \""); at != std::string::npos; at = upper.find("\": \"", at + 1)) {
    const size_t end = upper.find('"', at + 4);
    const std::string value = upper.substr(at + 4, end - at - 4);
    if ((value.size() == 20 || value.size() == 16 || value.size() == 8) &&
        value.find_first_not_of("0123456789abcdef") == std::string::npos &&
        value.find_first_of("abcdef") != std::string::npos) {
      for (size_t k = at + 4; k < end; ++k)
        upper[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[k])));
      ++changed;
    }
  }
  ASSERT_GT(changed, 0u);
  Session back;
  ASSERT_EQ(ParseSession(upper, &back), "");
  EXPECT_EQ(FormatSession(back), good);
}

// What the writer writes, the reader takes: texts up to what an edit box holds, in any script.
TEST(SessionFile, ReadsBackEveryTextAnEditBoxCanHold) {
  for (const std::string& text : {std::string(5000, 'x'), std::string(kMaxEditTextBytes, 'y'),
                                  std::string("\xc3\xa9\xe2\x82\xac\xf0\x9f\x90\x9d")}) {
    Session s = AwkwardSession();
    s.Controls[2].Text = text;
    Session back;
    ASSERT_EQ(ParseSession(FormatSession(s), &back), "") << text.size();
    EXPECT_EQ(back.Controls[2].Text, text);
  }
  EXPECT_EQ(EditTextProblem("\xff"), "not UTF-8 (byte 1)");
  EXPECT_EQ(EditTextProblem("ab\xed\xb3\xbf"), "not UTF-8 (byte 3)");  // a surrogate
  EXPECT_EQ(EditTextProblem("\xc0\xaf"), "not UTF-8 (byte 1)");         // an overlong '/'
  EXPECT_EQ(EditTextProblem("\xe2\x82"), "not UTF-8 (byte 1)");         // cut short
}

// Given the world it is for, a session of another size is refused before its agents and picture.
TEST(SessionFile, RefusesAnotherWorldSizeBeforeThePicture) {
  const std::string text = WithField(WithField(FormatSession(AwkwardSession()), "width", "16384"), "height", "16384");
  Session s;
  EXPECT_EQ(ParseSession(text, &s, 900, 900), "the session's world is 640x480, this one is 900x900");
  EXPECT_EQ(ParseSession(FormatSession(AwkwardSession()), &s, 640, 480), "");
}

// A world of another capacity: the session names it and lists the slots up to the
// last one written, and reads back into a world of that capacity, bit for bit.
TEST(SessionFile, ALargerWorldKeepsItsCapacityAndOnlyTheSlotsWritten) {
  Session s;
  *s.State = *test::MakeWorld(640, 480, 1500, 3, 2500);
  s.State->AgentTable[1700].DY = -0.0L;  // a dead slot someone wrote: kept
  const std::string text = FormatSession(s);
  EXPECT_NE(text.find("\"max_agents\": 2500"), std::string::npos);
  Session back;
  ASSERT_EQ(ParseSession(text, &back), "");
  EXPECT_EQ(back.State->Capacity(), 2500);
  EXPECT_EQ(back.State->SlotCount(), 2500);
  EXPECT_EQ(FormatSession(back), text);
  EXPECT_TRUE(std::signbit(back.State->AgentTable[1700].DY));
  EXPECT_TRUE(SameBits(back.State->AgentTable[1499].X, s.State->AgentTable[1499].X));
  // Slots 0..1700 are listed, with the six bodies: each has one "Alive".
  size_t listed = 0;
  for (size_t at = text.find("\"Alive\""); at != std::string::npos; at = text.find("\"Alive\"", at + 1))
    ++listed;
  EXPECT_EQ(listed, 1701u + 6u);
  // The default capacity writes no capacity and every one of its slots, as always.
  EXPECT_EQ(FormatSession(AwkwardSession()).find("max_agents"), std::string::npos);
  // More slots than the capacity named, or a capacity out of range, is refused.
  EXPECT_NE(ParseSession(Edited(text, "\"max_agents\": 2500", "\"max_agents\": 1600"), &back)
                .find("agents: 1701 slots, more than the 1600"),
            std::string::npos);
  EXPECT_NE(
      ParseSession(Edited(text, "\"max_agents\": 2500", "\"max_agents\": 1000001"), &back).find("max_agents"),
      std::string::npos);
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
