/*
 * Checks how the form picks one agent to show and reports on it. The tracking bar, its edit box
 * and the nudge panels all set TrackedAgent and hide the other agents, and the track radio group
 * decides whether that hiding survives a reset. ProbeAgent fills fourteen read-out edits from one
 * agent. ShownAgents and FilledDraws read the result from the agent table and the recorded canvas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/form_fixture.h"
#include "ui/real_text.h"

namespace swarm {
namespace {

using test::FormFixture;

std::vector<int32_t> ShownAgents(const World& w) {
  std::vector<int32_t> shown;
  // Scans every slot, not only the population, so stray flags on slots past it count too.
  for (int32_t i = 0; i < kDefaultSlotCount; ++i) {
    if (!w.AgentTable[i].Hidden) shown.push_back(i);
  }
  return shown;
}

// Agents drawn with a fill by the last redraw (erasing fills black).
size_t FilledDraws(const test::RecordingCanvas& canvas) {
  size_t n = 0;
  for (const auto& op : canvas.ops) n += op.kind == test::DrawOp::Polygon && op.brush != kBlack;
  return n;
}

// --- choosing and showing one agent ---

TEST(Tracking, BarHidesAllButOneEvenWithTrackingOffUntilTrackNo) {
  FormFixture f;
  // Cleared first, so FilledDraws sees only the redraw the bar triggers.
  f.canvas.ops.clear();
  f.form.Bar("TrackBarTrackAgent").SetPosition(5);
  EXPECT_EQ(f.w().TrackedAgent, 5);
  EXPECT_EQ(f.form.Edit("EditAgentToTrack").Text(), "5");
  EXPECT_EQ(ShownAgents(f.w()), std::vector<int32_t>{5});
  EXPECT_EQ(FilledDraws(f.canvas), 1u) << "the redraw shows agent 5 alone";

  f.form.Radio("RadioGroupTrack").SetItemIndex(1);
  EXPECT_TRUE(f.w().TrackOn);
  EXPECT_EQ(ShownAgents(f.w()), std::vector<int32_t>{5});
  f.canvas.ops.clear();
  f.form.Radio("RadioGroupTrack").SetItemIndex(0);
  EXPECT_FALSE(f.w().TrackOn);
  EXPECT_EQ(ShownAgents(f.w()).size(), static_cast<size_t>(kDefaultSlotCount));
  EXPECT_EQ(FilledDraws(f.canvas), 300u) << "every agent drawn again";
}

TEST(Tracking, TrackingOnKeepsOthersHiddenAcrossAReset) {
  FormFixture f;
  f.form.Radio("RadioGroupTrack").SetItemIndex(1);
  f.form.Bar("TrackBarTrackAgent").SetPosition(7);
  f.form.ButtonResetClick();
  std::vector<int32_t> live;
  for (int32_t i : ShownAgents(f.w())) {
    // Slots at or past Population hold no live agent, so only those below it are compared.
    if (i < f.w().Population) live.push_back(i);
  }
  EXPECT_EQ(live, std::vector<int32_t>{7});

  // Tracking off: a reset shows everyone again.
  f.form.Radio("RadioGroupTrack").SetItemIndex(0);
  f.form.Bar("TrackBarTrackAgent").SetPosition(8);
  f.form.ButtonResetClick();
  for (int32_t i = 0; i < f.w().Population; ++i) EXPECT_FALSE(f.w().AgentTable[i].Hidden) << "agent " << i;
}

TEST(Tracking, NudgesStepTheBarAndStopAtItsEnds) {
  struct Case {
    int32_t from;
    const char* panel;
    int32_t to;
  };
  FormFixture f;
  f.canvas.record = false;
  for (const Case& c : {Case{5, "PanelNudgeRight", 6}, Case{5, "PanelNudgeLeft", 4},
                        Case{0, "PanelNudgeLeft", 0}, Case{699, "PanelNudgeRight", 699}}) {
    f.form.Bar("TrackBarTrackAgent").SetPosition(c.from);
    f.form.Btn(c.panel).Click();
    EXPECT_EQ(f.w().TrackedAgent, c.to) << c.panel << " from " << c.from;
    EXPECT_EQ(f.form.Edit("EditAgentToTrack").Text(), std::to_string(c.to));
  }
  // The nudge controls are panels, even though the test clicks them through Btn.
  EXPECT_EQ(f.form.Find("PanelNudgeLeft")->Kind(), ControlKind::Panel);
}

TEST(Tracking, EditAppliesEachKeystrokeClampsAndRejectsNonNumbers) {
  struct Case {
    const char* typed;
    int32_t tracked;
    const char* textAfter;
    const char* error;  // nullptr for none
  };
  FormFixture f;
  f.canvas.record = false;
  EditBox& edit = f.form.Edit("EditAgentToTrack");
  EXPECT_TRUE(edit.Input);
  EXPECT_TRUE(edit.DigitsOnly);
  for (const Case& c : {
           // A rejected text stays in the box, raises one platform error and keeps the last good
           // agent, 12. 800 clamps to 699. 900 leaves its text because the bar, already at 699,
           // does not move. 012 reads as 12 and is rewritten.
           Case{"1", 1, "1", nullptr},
           Case{"12", 12, "12", nullptr},
           Case{"", 12, "", "'' is not a valid integer value"},
           Case{"x7", 12, "x7", "'x7' is not a valid integer value"},
           Case{"800", 699, "699", nullptr},  // the bar clamps and writes its value back
           Case{"900", 699, "900", nullptr},  // the bar is already there: nothing runs
           Case{"012", 12, "12", nullptr},
       }) {
    // Errors are counted before each keystroke, so each case checks only its own.
    const size_t errors = f.platform.errors.size();
    edit.SetText(c.typed);
    EXPECT_EQ(f.w().TrackedAgent, c.tracked) << "typed " << c.typed;
    EXPECT_EQ(edit.Text(), c.textAfter) << "typed " << c.typed;
    if (c.error) {
      ASSERT_EQ(f.platform.errors.size(), errors + 1) << "typed " << c.typed;
      EXPECT_EQ(f.platform.errors.back(), c.error);
    } else {
      EXPECT_EQ(f.platform.errors.size(), errors) << "typed " << c.typed;
    }
  }
}

// --- probe ---

TEST(Probe, FillsTheFourteenReadOutsInOrderForAKnownAgent) {
  FormFixture f;
  Agent& ag = f.w().AgentTable[40];
  ag.X = 100.5L;
  ag.Y = 200.25L;
  ag.DX = 3;
  ag.DY = -4;
  ag.Alive = 1;
  ag.Age = 7;
  ag.Sex = 1;
  ag.Hunger = 2;
  ag.Wealth = 3;
  ag.Nearest = 9;
  ag.LeaderIndex = 11;
  const std::vector<std::string> names = {"EditWho",    "EditDX",     "EditDY",    "EditDir", "EditVel",
                                          "EditX",      "EditY",      "EditAlive", "EditAge", "EditSex",
                                          "EditHunger", "EditWealth", "EditNN",    "EditNNR"};
  std::vector<std::string> order;
  for (const std::string& n : names) {
    EXPECT_EQ(f.form.Edit(n).Text(), "") << n << " starts empty";
    // Each read-out reports when its model changes, which records the order in which the probe
    // fills them.
    f.form.Find(n)->OnModelChanged = [&order, n] { order.push_back(n); };
  }

  f.form.ProbeAgent(40);
  EXPECT_EQ(f.form.Bar("TrackBarTrackAgent").Position(), 40);
  EXPECT_EQ(ShownAgents(f.w()), std::vector<int32_t>{40});
  EXPECT_EQ(order, names);
  // Dir matches atan2(DY, DX) = atan2(-4, 3), and Vel is sqrt(3² + 4²) = 5.
  const std::vector<std::string> expected = {
      "40", "3", "-4", "-0.927295218001612", "5", "100.5", "200.25", "1", "7", "1", "2", "3", "9", "11"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(f.form.Edit(names[i]).Text(), expected[i]) << names[i];

  // A resting agent has heading 0; the snapshot is refreshed by the next probe.
  ag.DX = ag.DY = 0;
  f.form.ProbeAgent(40);
  EXPECT_EQ(f.form.Edit("EditDir").Text(), "0");
  EXPECT_EQ(f.form.Edit("EditVel").Text(), "0");
}

TEST(Probe, RealTextIsGeneralFormatWithFifteenDigits) {
  struct Case {
    Real v;
    const char* text;
  };
  // 15700 * 0.0001 is not exactly 1.57 in binary, but fifteen significant digits print 1.57.
  // Exponents use an upper-case E without plus sign or padding, and negative zero prints as 0.
  for (const Case& c : {Case{15700 * 0.0001L, "1.57"}, Case{1.0L / 3, "0.333333333333333"}, Case{-0.0L, "0"},
                        Case{1e-7L, "1E-7"}, Case{1.5e20L, "1.5E20"}, Case{0.0001L, "0.0001"},
                        Case{123456789012345678.0L, "1.23456789012346E17"}, Case{-2.5L, "-2.5"}}) {
    EXPECT_EQ(RealText(c.v), c.text);
  }
  // Non-finite values print as upper-case words, with a sign for negative infinity.
  EXPECT_EQ(RealText(std::nanl("")), "NAN");
  EXPECT_EQ(RealText(-INFINITY), "-INF");
}

}  // namespace
}  // namespace swarm
