#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "io/session_file.h"
#include "support/form_fixture.h"

namespace swarm {
namespace {

using test::FormFixture;
using Entries = std::vector<std::vector<std::string>>;

// What the journal holds after Start: nothing but what the test does.
TEST(Journal, KeepsOutermostChangesInOrderWithStepsCounted) {
  FormFixture f(900, 900, 7);
  f.canvas.record = false;
  EditBox& pop = f.form.Edit("EditPop");
  // Typed during a run: each keystroke reaches the handler, and each resets the agents.
  f.platform.script = {[&] { pop.SetText("7"); },
                       [&] { pop.SetText("70"); },
                       [] {},
                       [&] { pop.SetText("700"); },
                       [&] { f.form.Do("Gesture", {.Code = 12, .X = 300, .Y = 200}); },  // ctrl-left: an obstacle
                       [&] { f.form.Do("Key", {.Key = Key::Up}); },
                       [&] { f.form.Do("Cursor", {.X = 10, .Y = 20}); },
                       [&] { f.form.Do("Cursor", {.X = 10, .Y = 20}); },  // no change, not kept
                       [&] { f.form.Btn("ButtonStop").Click(); }};
  f.form.Btn("ButtonRun").Click();
  f.form.Btn("ButtonStep").Click();
  f.form.Btn("ButtonStep").Click();
  f.form.Radio("RadioGroupRules").SetItemIndex(5);
  f.platform.nextColour = 0x123456;
  f.form.Btn("ButtonSelectColor").Click();
  const Entries expected = {
      // The loop starts, then a keystroke comes before its first pass.
      {"--run", "0"},
      {"--control", "EditPop=7"},   {"--pass", "1"},
      {"--control", "EditPop=70"},  {"--pass", "2"},

      {"--control", "EditPop=700"}, {"--pass", "1"},
      {"--gesture", "ctrl-left@300,200"}, {"--pass", "1"},
      {"--key", "Up"},              {"--pass", "1"},
      {"--cursor", "10,20"},        {"--pass", "2"},
      // The loop makes one more pass after the stop it was given.
      {"--control", "ButtonStop"},  {"--pass", "1"}, {"--steps", "2"},

      {"--control", "RadioGroupRules=5"},
      {"--set", "SelectedColor=1193046"}};  // the dialog's answer, which a replay cannot ask for

  EXPECT_EQ(f.form.journal().Entries(), expected);
  EXPECT_EQ(f.w().Population, 700);
}

TEST(Journal, ScriptQuotesEveryArgumentForTheShell) {
  Journal j;
  j.Start(7, 1920, 1080);
  j.Option("--load", "it's a $(file).txt");
  j.Option("--control", "EditPop=70");
  const std::string s = j.Script();
  EXPECT_NE(s.find("--seed 7 --world 1920x1080"), std::string::npos) << s;
  EXPECT_NE(s.find("'--load' 'it'\\''s a $(file).txt'"), std::string::npos) << s;
  EXPECT_NE(s.find("'--control' 'EditPop=70'"), std::string::npos) << s;
}

// A session that does not fit this form changes nothing: not the world, not a control.
TEST(RestoreSession, RefusalsLeaveWorldAndPanelAlone) {
  FormFixture f(900, 900, 7);
  f.canvas.record = false;
  f.form.Btn("ButtonStep").Click();
  const Session good = f.form.CaptureSession();
  FormFixture other(800, 600, 3);
  const Session wrongSize = other.form.CaptureSession();

  struct Case {
    const char* what;
    Session session;
    const char* error;
  };
  std::vector<Case> cases;
  cases.push_back({"other world size", wrongSize, "the session's world is 800x600"});
  Case renamed{"unknown control", good, "no bar named TrackBarNothing"};
  for (auto& c : renamed.session.Controls)
    if (c.Name == "TrackBarPopulation") c.Name = "TrackBarNothing";
  cases.push_back(renamed);
  Case beyond{"bar beyond its maximum", good, "TrackBarPopulation position 701 outside 3..700"};
  for (auto& c : beyond.session.Controls)
    if (c.Name == "TrackBarPopulation") c.Value = c.Max + 1;
  cases.push_back(beyond);
  // A maximum of the file's own would let the bar hand the world more agents than it has slots.
  Case raised{"bar with a raised maximum", good, ".max: 100000 is not TrackBarPopulation's maximum 700"};
  for (auto& c : raised.session.Controls)
    if (c.Name == "TrackBarPopulation") c.Max = 100000, c.Value = 5000;
  cases.push_back(raised);
  Case cyan{"cyan bar with a raised maximum", good, "is not TrackBarCyan's maximum 255"};
  for (auto& c : cyan.session.Controls)
    if (c.Name == "TrackBarCyan") c.Max = INT32_MAX;
  cases.push_back(cyan);
  Case missing{"control missing", good, " is missing"};
  missing.session.Controls.pop_back();
  cases.push_back(missing);
  // The count is right, but one control stands in for another.
  Case twice{"control listed twice", good, "RadioGroupRules is listed twice"};
  for (auto& c : twice.session.Controls)
    if (c.Name == "TrackBarPopulation") c = *std::find_if(good.Controls.begin(), good.Controls.end(), [](auto& g) {
      return g.Name == "RadioGroupRules";
    });
  cases.push_back(twice);

  f.form.Radio("RadioGroupRules").SetItemIndex(9);
  f.form.Btn("ButtonStep").Click();
  const std::string before = FormatSession(f.form.CaptureSession());
  for (Case& c : cases) {
    c.session.State->AgentTable[0].X = 12345;
    const std::string error = f.form.RestoreSession(c.session);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(FormatSession(f.form.CaptureSession()), before) << c.what;
  }
  // The good one puts back the world and the panel as they were at the capture, seed included.
  ASSERT_EQ(f.form.RestoreSession(good), "");
  EXPECT_EQ(FormatSession(f.form.CaptureSession()), FormatSession(good));
  EXPECT_EQ(f.form.Radio("RadioGroupRules").ItemIndex(), good.State->RuleIndex);
  EXPECT_EQ(f.form.Seed(), 7u);

}

// The MIDI output in use and a drag of the panel are the process's: choosing another
// output or grabbing the panel leaves the session, and so a replay's hash, as it was; a
// session written when they were still stored (among its settings) reads, and what this
// process has stays.
TEST(RestoreSession, TheMidiOutputAndThePanelDragAreTheProcesss) {
  FormFixture f(900, 900, 7);
  FormFixture other(900, 900, 7);
  other.form.SelectMidiOutput(2);
  other.form.PanelDragStart(4, 5);
  EXPECT_EQ(other.form.MidiDevice(), 2);
  EXPECT_TRUE(other.form.PanelDragging());
  EXPECT_EQ(f.form.SessionSha256(), other.form.SessionSha256());

  const std::string text = FormatSession(f.form.CaptureSession());
  const std::string key = "\"settings\": {";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  std::string older = text;
  older.insert(at + key.size(), "\"MidiDevice\": 3, \"PanelDragging\": false, \"DragOriginX\": 9, ");
  Session read;
  ASSERT_EQ(ParseSession(older, &read), "");
  ASSERT_EQ(other.form.RestoreSession(read), "");
  EXPECT_EQ(other.form.MidiDevice(), 2);
  EXPECT_TRUE(other.form.PanelDragging());
  EXPECT_EQ(FormatSession(other.form.CaptureSession()), text);
}

}  // namespace
}  // namespace swarm
