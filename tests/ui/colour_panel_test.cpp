/*
 * Tests the colour buttons, the stereo depth and cyan bars, and the obstacles switch through the
 * form fixture. Each test sets up the population or the fake platform's next answer first, then
 * clicks or moves a control and reads the world, the companion controls and the platform's
 * counters. The colour buttons end with one simulation step, seen as IterationCount 1, while the
 * depth-equalising button takes none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/form_fixture.h"

namespace swarm {
namespace {

using test::FormFixture;

// --- colour buttons ---

TEST(ColourButtons, CmygPaintsRoundTheFourColoursSelectsSchemeZeroAndSteps) {
  FormFixture f;
  // A population of 6 makes the four-colour cycle wrap once, so agents 4 and 5 repeat the first
  // two colours.
  f.form.Bar("TrackBarPopulation").SetPosition(6);
  // Colour mode must start away from 0 so the switch to scheme 0 can be seen.
  ASSERT_EQ(f.w().ColorMode, 1);
  const int32_t clock = f.w().ColorClock;
  // Cleared so that only the drawing done by the click's step is left to inspect.
  f.canvas.ops.clear();

  f.form.Btn("ButtonSetAllToCMYG").Click();

  // Agent i takes colour i % 4: agent 4 gets the first again and agent 5 the second.
  const Colour expected[] = {0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080, 0xFFFF00, 0xFF00FF};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(f.w().AgentTable[i].Color, expected[i]) << "agent " << i;
  EXPECT_EQ(f.form.Radio("RadioGroupColor").ItemIndex(), 0);
  EXPECT_EQ(f.w().ColorMode, 0);
  EXPECT_EQ(f.w().IterationCount, 1) << "one step after the loop";
  EXPECT_EQ(f.w().ColorClock, clock + 1);
  // The step draws every agent in its own colour.
  std::vector<Colour> fills;
  // Keeps solid fills that are not black; the last six of them must be the six agents' colours in
  // order.
  for (const auto& op : f.canvas.ops) {
    if (op.solid && op.brush != kBlack) fills.push_back(op.brush);
  }
  ASSERT_GE(fills.size(), 6u);
  EXPECT_EQ(std::vector<Colour>(fills.end() - 6, fills.end()), std::vector<Colour>(expected, expected + 6));
}

TEST(ColourButtons, SelectColourConfirmedSetsColourAndSwatchCancelledChangesNothing) {
  FormFixture f;
  Control& swatch = *f.form.Find("ShapeColor");
  EXPECT_EQ(swatch.Colour, kWhite) << "the swatch starts with SelectedColor";
  int swatchViews = 0;
  // Counts notifications so the test can tell that the change reached the view, not just the
  // field.
  swatch.OnModelChanged = [&] { ++swatchViews; };

  // A set nextColour makes the dialog confirm that colour; reset() below makes it cancel.
  f.platform.nextColour = 0x123456;
  f.form.Btn("ButtonSelectColor").Click();
  EXPECT_EQ(f.w().SelectedColor, 0x123456);
  EXPECT_EQ(swatch.Colour, 0x123456);
  EXPECT_EQ(swatchViews, 1) << "the swatch's view must hear of the new colour";

  f.platform.nextColour.reset();
  f.form.Btn("ButtonSelectColor").Click();
  EXPECT_EQ(f.w().SelectedColor, 0x123456);
  EXPECT_EQ(swatch.Colour, 0x123456);
  // A cancelled dialog leaves the colour, the swatch and the view count as they were.
  EXPECT_EQ(swatchViews, 1);
}

TEST(ColourButtons, ToAllGivesEveryLiveAgentTheSelectedColourAndSteps) {
  FormFixture f;
  // Population 5 makes slot 5 the first one outside, which must keep its white.
  f.form.Bar("TrackBarPopulation").SetPosition(5);
  f.platform.nextColour = 0x00A0B0;
  f.form.Btn("ButtonSelectColor").Click();

  f.form.Btn("ButtonAllSelectedColor").Click();
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(f.w().AgentTable[i].Color, 0x00A0B0) << "agent " << i;
  EXPECT_EQ(f.w().AgentTable[5].Color, kWhite) << "slots beyond the population are left alone";
  EXPECT_EQ(f.w().ColorMode, 0);
  EXPECT_EQ(f.form.Radio("RadioGroupColor").ItemIndex(), 0);
  EXPECT_EQ(f.w().IterationCount, 1);
}

TEST(ColourButtons, ToAllLiesInsideItsGroup) {
  FormFixture f;
  const Control& box = *f.form.Find("GroupBox10");
  const Control& button = *f.form.Find("ButtonAllSelectedColor");
  // Left and Top are relative to the parent, so the button is checked against the group's own
  // width and height.
  EXPECT_EQ(button.Parent, "GroupBox10");
  EXPECT_LE(button.Left + button.Width, box.Width);
  EXPECT_LE(button.Top + button.Height, box.Height) << "a user must be able to see and click it";
  // It must not cover its neighbours in the row.
  for (const char* other : {"ButtonSelectColor", "ShapeColor", "ButtonSetAllToCMYG"}) {
    const Control& o = *f.form.Find(other);
    // Two spans on the x-axis are apart when one ends at or before the other starts; touching
    // edges count as apart.
    const bool apart = button.Left + button.Width <= o.Left || o.Left + o.Width <= button.Left;
    EXPECT_TRUE(apart) << other;
  }
}

// --- stereo controls ---

TEST(StereoControls, DepthBarSkipsMinusOneToOneAndShowsTheDepth) {
  FormFixture f;
  EXPECT_EQ(f.w().Depth3D, 40) << "the start value holds until the bar first moves";
  struct Case {
    int32_t position, depth;
  };
  // Depth is position minus 100, except that 98 to 101, which would give -2 to 1, all show -2, and
  // 102 gives 2; 95 gives -5, 0 gives -100 and 200 gives 100.
  for (const Case& c : {Case{99, -2}, Case{100, -2}, Case{101, -2}, Case{102, 2}, Case{98, -2}, Case{0, -100},
                        Case{200, 100}, Case{95, -5}}) {
    f.form.Bar("TrackBarDepth").SetPosition(c.position);
    EXPECT_EQ(f.w().Depth3D, c.depth) << "position " << c.position;
    EXPECT_EQ(f.form.Edit("EditDepth").Text(), std::to_string(c.depth)) << "position " << c.position;
  }
}

TEST(StereoControls, CyanBarSetsTheCyanLevelAndShowsIt) {
  FormFixture f;
  struct Case {
    int32_t position;
    Colour cyan;
    const char* shown;
  };
  // The level is 255 minus the position, written into the upper two bytes: 44 gives 211, 0xD3, so
  // 0xD3D300; 155 gives 100, 0x64.
  for (const Case& c : {Case{0, 0xFFFF00, "255"}, Case{255, 0x000000, "0"}, Case{44, 0xD3D300, "211"},
                        Case{155, 0x646400, "100"}}) {
    f.form.Bar("TrackBarCyan").SetPosition(c.position);
    EXPECT_EQ(f.w().CyanColor, c.cyan) << "position " << c.position;
    EXPECT_EQ(f.form.Edit("EditCyan").Text(), c.shown) << "position " << c.position;
  }
}

TEST(StereoControls, EqualizeDepthPutsLiveAgentsOnTheZeroParallaxPlane) {
  FormFixture f(900, 901);
  f.form.Bar("TrackBarPopulation").SetPosition(10);
  f.w().AgentTable[10].Z = 7;  // beyond the population

  f.form.Btn("Button1").Click();
  // The button sets the depth bar to 95, which matches Depth3D -5 under the mapping checked above.
  EXPECT_EQ(f.form.Bar("TrackBarDepth").Position(), 95);
  EXPECT_EQ(f.w().Depth3D, -5);
  EXPECT_EQ(f.form.Edit("EditDepth").Text(), "-5");
  for (int32_t i = 0; i < 10; ++i) {
    // Only the ten live slots are moved to Z 450 with no Z velocity.
    EXPECT_EQ(f.w().AgentTable[i].Z, 450) << "agent " << i;
    EXPECT_EQ(f.w().AgentTable[i].DZ, 0) << "agent " << i;
  }
  EXPECT_EQ(f.w().AgentTable[10].Z, 7);
  EXPECT_EQ(f.w().IterationCount, 0) << "no step";
}

TEST(StereoControls, ButtonSitsInTheResetGroupWithItsCaption) {
  FormFixture f;
  const Control& b = *f.form.Find("Button1");
  EXPECT_EQ(b.Parent, "GroupBox9");
  EXPECT_EQ(b.Left, 183);
  EXPECT_EQ(b.Top, 100);
}

// --- obstacles switch ---

TEST(ObstacleSwitch, YesEnablesCollisionsAndNoHidesEveryShape) {
  FormFixture f;
  // All shapes start visible so that switching to No has something to hide.
  for (Obstacle& o : f.w().Obstacles) o.Visible = true;

  f.form.Radio("RadioGroupObstacles").SetItemIndex(1);
  EXPECT_TRUE(f.w().ObstaclesOn);
  for (const Obstacle& o : f.w().Obstacles) EXPECT_TRUE(o.Visible) << "\"Y\" keeps the shapes";

  // Taken before the switch so turning obstacles off can be seen to show the display again.
  const int blits = f.platform.blits;
  f.form.Radio("RadioGroupObstacles").SetItemIndex(0);
  EXPECT_FALSE(f.w().ObstaclesOn);
  for (const Obstacle& o : f.w().Obstacles) EXPECT_FALSE(o.Visible);
  EXPECT_GT(f.platform.blits, blits) << "the display is shown again without the shapes";
}

}  // namespace
}  // namespace swarm
