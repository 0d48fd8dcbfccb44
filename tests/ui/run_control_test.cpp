/*
 * Drives the form's run loop and checks the counters it leaves in the world. The tests expect
 * IterationCount to rise by two for each step of a run and by one for a Step click, and ColorClock
 * to rise by one per step. The fixture plays one closure from platform.script at each pump of the
 * loop, so a test can press controls mid-run and count exactly which passes stepped.
 */
#include <gtest/gtest.h>

#include "support/form_fixture.h"

namespace swarm {
namespace {

using test::FormFixture;

// A tiny population under rule 0 keeps long runs cheap.
void MakeCheap(FormFixture& f) {
  f.form.Bar("TrackBarPopulation").SetPosition(3);
  f.w().RuleIndex = 0;
  // With recording off, the canvas keeps no draw operations over tens of thousands of passes.
  f.canvas.record = false;
}

TEST(RunLoop, StopAtLimitFromFreshReset) {
  FormFixture f;
  MakeCheap(f);
  // Item 0 of the stop group sets the limit of 100000 iterations checked below.
  f.form.Radio("RadioGroupStopAt").SetItemIndex(0);
  EXPECT_EQ(f.w().StopAt, 100000);
  f.form.ButtonRunClick();
  EXPECT_EQ(f.w().IterationCount, 100000);
  EXPECT_EQ(f.w().ColorClock, 50000) << "50000 steps";
}

TEST(RunLoop, StopAtLimitAfterOneStep) {
  FormFixture f;
  MakeCheap(f);
  f.form.Radio("RadioGroupStopAt").SetItemIndex(0);
  f.form.ButtonStepClick();
  EXPECT_EQ(f.w().IterationCount, 1);
  f.form.ButtonRunClick();
  // Counting up by twos from 1, the count skips 100000, so the run stops at the first value past
  // the limit, 100001.
  EXPECT_EQ(f.w().IterationCount, 100001);
}

TEST(RunLoop, AlreadyPastTheLimitRunsOneStep) {
  FormFixture f;
  MakeCheap(f);
  f.form.Radio("RadioGroupStopAt").SetItemIndex(0);
  f.form.ButtonRunClick();
  const int32_t clock = f.w().ColorClock;
  // The count already stands at the limit, yet the run still makes one pass: 100000 + 2, and one
  // more ColorClock tick.
  f.form.ButtonRunClick();
  EXPECT_EQ(f.w().IterationCount, 100002);
  EXPECT_EQ(f.w().ColorClock, clock + 1);
}

TEST(RunLoop, StepWhileRunningRunsOneMoreAndStops) {
  FormFixture f;
  MakeCheap(f);
  // Pass 1 pumps nothing; pass 2's pump presses Step.
  f.platform.script.push_back([] {});
  f.platform.script.push_back([&] { f.form.ButtonStepClick(); });
  f.form.ButtonRunClick();
  // Pass 1: +2. Pass 2: Step's own step +1, then the pass goes on: +2.
  EXPECT_EQ(f.w().IterationCount, 5);
  EXPECT_EQ(f.w().ColorClock, 3);
}

TEST(RunLoop, NestedRunStopsInnerThenOuter) {
  FormFixture f;
  MakeCheap(f);
  int depth = 0, maxDepth = 0;
  // Outer pass 1 presses Run: the inner loop's first pass presses Stop.
  f.platform.script.push_back([&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // Pressing Run inside a pump starts an inner loop, and the depth counters show it is entered
    // exactly once.
    f.form.ButtonRunClick();
    --depth;
  });
  f.platform.script.push_back([&] { f.form.ButtonStopClick(); });
  f.form.ButtonRunClick();
  EXPECT_EQ(maxDepth, 1);
  // Inner loop: one pass (+2); outer finishes its pass (+2).
  EXPECT_EQ(f.w().IterationCount, 4);
  // The stop flag raised for the inner loop stays set, which ends the outer loop after its current
  // pass.
  EXPECT_TRUE(f.w().StopRequested);
}

TEST(RunLoop, CloseDuringRunEndsBeforeAnotherStep) {
  FormFixture f;
  MakeCheap(f);
  f.platform.script.push_back([] {});
  // Panel1Click closes the window, and the loop must not step again after the pump that closed it.
  f.platform.script.push_back([&] { f.form.Panel1Click(); });
  f.form.ButtonRunClick();
  EXPECT_EQ(f.w().IterationCount, 2) << "only the first pass stepped";
  EXPECT_EQ(f.platform.closes, 1);
  f.form.ButtonStepClick();
  EXPECT_EQ(f.w().IterationCount, 2) << "nothing steps once the window is closing";
}

TEST(RunLoop, InfinityDuringARunLetsItGoOn) {
  FormFixture f;
  MakeCheap(f);
  f.form.Radio("RadioGroupStopAt").SetItemIndex(0);
  f.platform.script.push_back([&] { f.form.Radio("RadioGroupStopAt").SetItemIndex(4); });
  // 60000 empty pumps make 120000 iterations, so passing 100000 proves that the switch to infinity
  // took effect mid-run.
  for (int i = 0; i < 60000; ++i) f.platform.script.push_back([] {});
  f.platform.script.push_back([&] { f.form.ButtonStopClick(); });
  f.form.ButtonRunClick();
  EXPECT_GT(f.w().IterationCount, 100000);
}

TEST(Commands, StepAndResetAndPopupItems) {
  FormFixture f;
  f.canvas.record = false;
  f.form.ButtonStepClick();
  EXPECT_EQ(f.w().IterationCount, 1);
  EXPECT_EQ(f.form.Edit("EditIterations").Text(), "1");
  f.form.Do("ButtonStep");  // the pop-up's "Step" and the S key
  EXPECT_EQ(f.w().IterationCount, 2);
  const int repaints = f.platform.repaints;
  f.form.ButtonResetClick();
  EXPECT_EQ(f.w().IterationCount, 0);
  EXPECT_EQ(f.platform.repaints, repaints + 1) << "the display goes blank";
  EXPECT_EQ(f.form.Edit("EditIterations").Text(), "2") << "the count shows anew at the next presentation";
  // Reset hands the keyboard focus to EditFocus.
  EXPECT_EQ(f.platform.focus.back(), "EditFocus");
  f.form.Hidden1Click();
  EXPECT_FALSE(f.form.Find("GroupBoxControls")->Visible());
  f.form.Visible1Click();
  EXPECT_TRUE(f.form.Find("GroupBoxControls")->Visible());
}

}  // namespace
}  // namespace swarm
