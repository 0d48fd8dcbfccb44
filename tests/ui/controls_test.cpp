/*
 * Checks the control model on its own, then the panel handlers through the form fixture. A track
 * bar or radio group clamps its new value and calls its handler only when the clamped value
 * differs from the old one, so a mirrored bar and edit stop after one exchange. The text helpers
 * parse integers, build the invalid-integer message and group thousands. The handler tests drive
 * edit boxes, bars and radio groups and read world fields, companion controls and the fake
 * platform's counters.
 */
#include "ui/controls.h"

#include <gtest/gtest.h>

#include <set>

#include "support/form_fixture.h"
#include "ui/form_description.h"

namespace swarm {
namespace {

// With Min 3 and Max 700, 1000 clamps to 700, a second 1000 clamps to that same 700 and stays
// silent, and -5 clamps to 3, so the handler sees exactly 700 then 3.
TEST(ControlModel, TrackBarClampsAndRunsHandlerOnlyOnChange) {
  TrackBar bar("TrackBarTest");
  bar.Min = 3;
  bar.Max = 700;
  bar.InitPosition(300);
  std::vector<int32_t> seen;
  bar.OnChange = [&] { seen.push_back(bar.Position()); };
  bar.SetPosition(300);  // unchanged
  bar.SetPosition(1000);
  bar.SetPosition(1000);  // clamps to 700 again: unchanged
  bar.SetPosition(-5);
  EXPECT_EQ(seen, (std::vector<int32_t>{700, 3}));
  bar.SetMax(2);  // a maximum below the minimum pins the bar at the minimum
  EXPECT_EQ(bar.Position(), 3);
}

// With three items the index is clamped to -1..2: 99 gives 2 and -7 gives -1; setting 1 again is
// no change, so only two clicks fire.
TEST(ControlModel, RadioGroupClampsToMinusOneAndItems) {
  RadioGroup group("RadioGroupTest");
  group.Items = {"a", "b", "c"};
  group.InitItemIndex(1);
  int clicks = 0;
  group.OnClick = [&] { ++clicks; };
  group.SetItemIndex(1);
  EXPECT_EQ(clicks, 0);
  group.SetItemIndex(99);
  EXPECT_EQ(group.ItemIndex(), 2);
  group.SetItemIndex(-7);
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_EQ(clicks, 2);
}

// Each side runs once: the bar writes back "42", the text the edit already holds, so the edit's
// handler is not called again.
TEST(ControlModel, MirroredPairStopsAfterOneExchange) {
  // A bar that writes its edit, and an edit that sets its bar.
  TrackBar bar("Bar");
  bar.Max = 100;
  EditBox edit("Edit");
  int barRuns = 0, editRuns = 0;
  bar.OnChange = [&] {
    ++barRuns;
    edit.SetText(std::to_string(bar.Position()));
  };
  edit.OnChange = [&] {
    ++editRuns;
    int32_t v = 0;
    if (ParseInteger(edit.Text(), v)) bar.SetPosition(v);
  };
  edit.SetText("42");
  EXPECT_EQ(bar.Position(), 42);
  EXPECT_EQ(barRuns, 1);
  EXPECT_EQ(editRuns, 1);
}

TEST(ControlModel, IntegerTextAndThousands) {
  int32_t v = 0;
  EXPECT_TRUE(ParseInteger("300", v));
  EXPECT_EQ(v, 300);
  // Empty text, letters, trailing junk, a value past the 32-bit range, a lone sign and a space all
  // fail.
  for (const char* bad : {"", "abc", "12x", "99999999999", "-", " "})
    EXPECT_FALSE(ParseInteger(bad, v)) << bad;
  EXPECT_EQ(NotAnIntegerMessage("abc"), "'abc' is not a valid integer value");
  EXPECT_EQ(WithThousands(1234567), "1,234,567");
  EXPECT_EQ(WithThousands(999), "999");
  // A negative number keeps its sign ahead of the grouped digits.
  EXPECT_EQ(WithThousands(-1000), "-1,000");
}

// Each row's parent must come earlier in the description, so building the form in order finds the
// parent already made; rows with an empty Parent are not checked.
TEST(FormDescription, NamesAreUniqueAndParentsComeFirst) {
  std::set<std::string> seen;
  for (const ControlRow& c : FormDescription()) {
    EXPECT_TRUE(seen.insert(c.Name).second) << "duplicate " << c.Name;
    if (*c.Parent) {
      EXPECT_TRUE(seen.count(c.Parent)) << c.Name << " before its parent " << c.Parent;
    }
  }
}

using test::FormFixture;

// Out-of-range text puts the last good text back without an error; only text that is not an
// integer reports one.
TEST(PanelHandlers, EditPopKeystrokeByKeystroke) {
  FormFixture f;
  f.canvas.record = false;
  EditBox& pop = f.form.Edit("EditPop");
  pop.SetText("30");  // deleting the last digit of 300
  EXPECT_EQ(f.w().Population, 30);
  EXPECT_EQ(f.form.Bar("TrackBarPopulation").Position(), 30);
  pop.SetText("2");  // out of range: snaps back
  EXPECT_EQ(pop.Text(), "30");
  EXPECT_EQ(f.w().Population, 30);
  pop.SetText("700");
  EXPECT_EQ(f.w().Population, 700);
  pop.SetText("701");
  EXPECT_EQ(pop.Text(), "700");
  EXPECT_TRUE(f.platform.errors.empty());
  // Empty text is the one case that reports, using the NotAnIntegerMessage wording.
  pop.SetText("");
  ASSERT_EQ(f.platform.errors.size(), 1u);
  EXPECT_EQ(f.platform.errors[0], "'' is not a valid integer value");
  EXPECT_EQ(f.w().Population, 700) << "nothing changes";
}

TEST(PanelHandlers, PopulationChangeAlwaysResets) {
  FormFixture f;
  f.canvas.record = false;
  // One step first makes IterationCount nonzero so that the reset shows; PrevPopulation keeps the
  // old 300.
  f.form.ButtonStepClick();
  f.form.Bar("TrackBarPopulation").SetPosition(200);
  EXPECT_EQ(f.w().IterationCount, 0);
  EXPECT_EQ(f.w().PrevPopulation, 300);
  EXPECT_EQ(f.form.Edit("EditPop").Text(), "200");
  EXPECT_EQ(f.platform.blanks, 1) << "a shrinking population blanks the display";
}

TEST(PanelHandlers, SimSpeedAndSpaceAndRenderInterval) {
  FormFixture f;
  // Bar position 0 gives a step delay of 50, mirrored in the edit.
  f.form.Bar("TrackBarSimSpeed").SetPosition(0);
  EXPECT_EQ(f.w().StepDelay, 50);
  EXPECT_EQ(f.form.Edit("EditDelay").Text(), "50");
  f.w().EvolvedCount = 5;
  // Space item 3 keeps EvolvedCount, while item 4 clears it.
  f.form.Radio("RadioGroupSpace").SetItemIndex(3);
  EXPECT_EQ(f.w().EvolvedCount, 5) << "Evolve Ran keeps the count";
  f.form.Radio("RadioGroupSpace").SetItemIndex(4);
  EXPECT_EQ(f.w().EvolvedCount, 0);
  // Render item 3 is an interval of 1000; clear-screen item 1 enables its timer at 3000 and item 0
  // stops it.
  f.form.Radio("RadioGroupRenderInterval").SetItemIndex(3);
  EXPECT_EQ(f.w().RenderInterval, 1000);
  f.form.Radio("RadioGroupClearScreenTimer").SetItemIndex(1);
  EXPECT_TRUE(f.form.Tmr("TimerClearScreen").Enabled());
  EXPECT_EQ(f.form.Tmr("TimerClearScreen").Interval(), 3000);
  f.form.Radio("RadioGroupClearScreenTimer").SetItemIndex(0);
  EXPECT_FALSE(f.form.Tmr("TimerClearScreen").Enabled());
}

TEST(PanelHandlers, ShapeAndColourChoicesSetTheirCompanions) {
  FormFixture f;
  // Shape 3 forces outline 1 on both the radio group and the world; shape 0 sets it back to 0.
  f.form.Radio("RadioGroupAgentViz").SetItemIndex(3);
  EXPECT_EQ(f.w().ShapeMode, 3);
  EXPECT_EQ(f.form.Radio("RadioGroupOutline").ItemIndex(), 1) << "lines draw with the brush pen";
  EXPECT_EQ(f.w().OutlineMode, 1);
  f.form.Radio("RadioGroupAgentViz").SetItemIndex(0);
  EXPECT_EQ(f.w().OutlineMode, 0);
  // Colour item 11 turns stereo on and widens the pen to 2; item 3 undoes both.
  f.form.Radio("RadioGroupColor").SetItemIndex(11);
  EXPECT_TRUE(f.w().Stereo3D);
  EXPECT_EQ(f.w().PenWidth, 2);
  f.form.Radio("RadioGroupColor").SetItemIndex(3);
  EXPECT_FALSE(f.w().Stereo3D);
  EXPECT_EQ(f.w().PenWidth, 1);
  f.form.Radio("RadioGroupTrail").SetItemIndex(1);
  EXPECT_TRUE(f.w().TrailsOn);
  const int blits = f.platform.blits;
  f.form.Radio("RadioGroupTrail").SetItemIndex(0);
  EXPECT_EQ(f.platform.blits, blits + 1) << "trails off redraws at once";
}

TEST(PanelHandlers, MeasureRadiusMaximumIsHalfTheHeight) {
  // At 1920 by 1080 the bar's maximum is 1080 / 2 = 540, and 9999 clamps to it.
  FormFixture f(1920, 1080);
  TrackBar& bar = f.form.Bar("TrackBarMeasureRadius");
  EXPECT_EQ(bar.Max, 540);
  bar.SetPosition(9999);
  EXPECT_EQ(f.form.Edit("EditMeasureRadius").Text(), "540");
  f.form.ButtonStepClick();
  EXPECT_EQ(f.platform.measureLines, (std::vector<int32_t>{1080, 0}));
}

TEST(PanelHandlers, ImageSaveReportsAFailedWrite) {
  FormFixture f;
  // No name makes the save dialog cancel.
  f.platform.nextSaveName = std::nullopt;
  f.form.Btn("ButtonSaveImage").Click();
  EXPECT_TRUE(f.platform.savedBitmaps.empty()) << "cancel writes nothing";
  // Every kind a picture can be saved as is offered.
  for (const char* kind : {"*.png", "*.svg", "*.bmp"})
    EXPECT_NE(f.platform.lastDialog.Filter.find(kind), std::string::npos) << kind;
  EXPECT_TRUE(f.platform.lastDialog.ConfirmOverwrite);
  // A chosen path with a failing write: the error shown must name that path.
  f.platform.nextSaveName = "/no/such/folder/x.bmp";
  f.platform.saveBitmapResult = "No such file or directory";
  f.form.Btn("ButtonSaveImage").Click();
  ASSERT_EQ(f.platform.errors.size(), 1u);
  EXPECT_NE(f.platform.errors[0].find("/no/such/folder/x.bmp"), std::string::npos);
}

}  // namespace
}  // namespace swarm

namespace swarm {
namespace {

TEST(ControlModel, MemoKeepsOnlyTheNewestLines) {
  Memo memo("MemoTest");
  // Five lines past the cap drop "0" to "4", so the oldest kept is "5", while Added still counts
  // every line.
  for (size_t i = 0; i < Memo::kMaxLines + 5; ++i) memo.AddLine(std::to_string(i));
  EXPECT_EQ(memo.Lines().size(), Memo::kMaxLines);
  EXPECT_EQ(memo.Lines().front(), "5");
  EXPECT_EQ(memo.Added(), Memo::kMaxLines + 5);
  // Clear empties the lines and is counted once.
  memo.Clear();
  EXPECT_TRUE(memo.Lines().empty());
  EXPECT_EQ(memo.Clears(), 1u);
}

}  // namespace
}  // namespace swarm
