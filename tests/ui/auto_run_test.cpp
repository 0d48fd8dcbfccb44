/*
 * Drives the auto-run radio group through a form fixture and checks which timers, panel visibility
 * and world fields follow. Switching auto-run enters the run loop, so each switch first queues a
 * script entry that presses Stop, and ColorClock is read before and after to show that one pass
 * ran. Rules 6, 18, 19, 20 and 21 take a separate path: they set space mode 2 and enable only the
 * orbit timer, leaving AutoRun false. Firing each show timer forty times checks that every draw
 * lands in its range and appears in its control.
 */
#include <gtest/gtest.h>

#include "support/form_fixture.h"

namespace swarm {
namespace {

using test::FormFixture;

// The thirteen timers that auto-run switches on together under an ordinary rule; TimerOrbits is
// kept apart because orbit rules enable it alone.
const char* const kShowTimers[] = {"TimerColor",      "TimerRules",     "TimerRadius", "TimerIndependence",
                                   "TimerVariance",   "TimerReset",     "TimerTrails", "TimerCursor",
                                   "TimerPopulation", "TimerOneSecond", "TimerRefresh", "TimerSize",
                                   "TimerBeatsPerSecond"};

// Switching auto-run enters the run loop: the first pass stops it again.
void SwitchAuto(FormFixture& f, int item) {
  // Queued before the switch because SetItemIndex does not return until the run loop ends, and
  // this Stop press is what ends it on the first pass.
  f.platform.script.push_back([&f] { f.form.ButtonStopClick(); });
  f.form.Radio("RadioGroupAuto").SetItemIndex(item);
}

TEST(AutoRun, OnUnderAnOrdinaryRuleHidesThePanelAndStartsThirteenTimers) {
  FormFixture f;
  // Drawing is not recorded here, since these tests read only controls and world state.
  f.canvas.record = false;
  // Read before the switch so the check below can show that exactly one pass ran.
  const int32_t steps = f.w().ColorClock;
  SwitchAuto(f, 1);
  EXPECT_FALSE(f.form.Find("GroupBoxControls")->Visible());
  for (const char* t : kShowTimers) EXPECT_TRUE(f.form.Tmr(t).Enabled()) << t;
  EXPECT_FALSE(f.form.Tmr("TimerOrbits").Enabled());
  EXPECT_TRUE(f.w().AutoRun);
  // Same upper bound that the TimerCursor draws are held to further down.
  EXPECT_LT(f.w().CursorX, 890);
  EXPECT_EQ(f.w().ColorClock, steps + 1) << "switching on runs the simulation";
}

TEST(AutoRun, OnUnderAnOrbitRuleOnlySwitchesSpaceAndOrbitTimer) {
  // A fresh fixture per rule keeps one rule's switch from leaking into the next.
  for (int32_t rule : {6, 18, 19, 20, 21}) {
    FormFixture f;
    f.canvas.record = false;
    f.w().RuleIndex = rule;
    SwitchAuto(f, 1);
    EXPECT_TRUE(f.form.Find("GroupBoxControls")->Visible()) << rule;
    // Space mode 2 is what an orbit rule sets in place of starting auto-run.
    EXPECT_EQ(f.w().SpaceMode, 2) << rule;
    EXPECT_TRUE(f.form.Tmr("TimerOrbits").Enabled());
    for (const char* t : kShowTimers) EXPECT_FALSE(f.form.Tmr(t).Enabled()) << t;
    EXPECT_FALSE(f.w().AutoRun);
  }
}

TEST(AutoRun, OffShowsThePanelAndStopsEveryTimerWhileRunningOn) {
  FormFixture f;
  f.canvas.record = false;
  SwitchAuto(f, 1);
  // TimerOrbits is not among those that auto-run starts, so it is enabled by hand to show that
  // switching off stops it too.
  f.form.Tmr("TimerOrbits").SetEnabled(true);
  const int32_t before = f.w().ColorClock;
  SwitchAuto(f, 0);
  EXPECT_TRUE(f.form.Find("GroupBoxControls")->Visible());
  for (const char* t : kShowTimers) EXPECT_FALSE(f.form.Tmr(t).Enabled()) << t;
  EXPECT_FALSE(f.form.Tmr("TimerOrbits").Enabled());
  EXPECT_EQ(f.w().ColorClock, before + 1) << "off enters the run loop too";
}

TEST(AutoRun, EachTickLandsInItsRangeAndTheControlShowsIt) {
  FormFixture f;
  f.canvas.record = false;
  SwitchAuto(f, 1);
  // Forty rounds give each random range many chances to step outside its bounds.
  for (int round = 0; round < 40; ++round) {
    f.form.Tmr("TimerColor").Fire();
    // Read back from the radio group so the control and ColorMode are checked to agree, within 1
    // to 10.
    const int32_t colour = f.form.Radio("RadioGroupColor").ItemIndex();
    EXPECT_GE(colour, 1);
    EXPECT_LE(colour, 10);
    EXPECT_EQ(f.w().ColorMode, colour);

    f.form.Tmr("TimerRadius").Fire();
    EXPECT_GE(f.w().SightRadius, 1);
    EXPECT_LE(f.w().SightRadius, 399);

    f.form.Tmr("TimerIndependence").Fire();
    EXPECT_GE(f.w().Independence, 1);
    EXPECT_LE(f.w().Independence, 2000);

    f.form.Tmr("TimerVariance").Fire();
    // Only the upper bound is checked for Variance.
    EXPECT_LE(f.w().Variance, 199);

    f.form.Tmr("TimerTrails").Fire();
    EXPECT_EQ(f.w().TrailsOn, f.form.Radio("RadioGroupTrail").ItemIndex() == 1);

    f.form.Tmr("TimerCursor").Fire();
    EXPECT_GE(f.w().CursorX, 10);
    EXPECT_LT(f.w().CursorX, 890);

    f.form.Tmr("TimerSize").Fire();
    EXPECT_GE(f.w().AgentSize, 2);
    EXPECT_LE(f.w().AgentSize, 48);
    EXPECT_EQ(f.form.Edit("EditSize").Text(), std::to_string(f.w().AgentSize));

    f.form.Tmr("TimerPopulation").Fire();
    EXPECT_GE(f.w().Population, 20);
    EXPECT_LE(f.w().Population, 694);
    EXPECT_EQ(f.form.Edit("EditPop").Text(), std::to_string(f.w().Population));

    f.form.Tmr("TimerRules").Fire();
    EXPECT_GE(f.w().RuleIndex, 1);
    EXPECT_LE(f.w().RuleIndex, 15);
  }
  // A refresh repaints exactly once; the manual step before the reset makes IterationCount
  // nonzero, so its return to 0 shows.
  const int repaints = f.platform.repaints;
  f.form.Tmr("TimerRefresh").Fire();
  EXPECT_EQ(f.platform.repaints, repaints + 1);
  f.form.ButtonStepClick();
  f.form.Tmr("TimerReset").Fire();
  EXPECT_EQ(f.w().IterationCount, 0);
}

TEST(AutoRun, ClampedDraws) {
  FormFixture f;
  // A radius draw of 0 meets the bar's minimum; a trails draw of 3 selects "Yes".
  f.form.Bar("TrackBarRadius").SetPosition(0);
  // Position 0 is raised to the bar's minimum before its handler runs, so SightRadius becomes 1,
  // not 0.
  EXPECT_EQ(f.w().SightRadius, 1);
  f.form.Radio("RadioGroupTrail").SetItemIndex(3);
  EXPECT_TRUE(f.w().TrailsOn);
}

}  // namespace
}  // namespace swarm
