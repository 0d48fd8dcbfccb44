/*
 * Tests the controller's reset controls on a fake platform. The direction and velocity bars
 * rewrite the velocity of every agent slot and count their changes, the direction and velocity
 * sweeps step the world with pauses in which the window is pumped, and the Equalize Velocity and
 * Form Right Lane buttons reshape the flock. FormFixture supplies a controller over a world for
 * the bar and button tests. The sweep tests use SweepFixture, whose platform records how long it
 * slept at each iteration count and runs a script of callbacks during the pauses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "rules/steering.h"
#include "support/fake_platform.h"
#include "support/form_fixture.h"
#include "support/recording_canvas.h"
#include "ui/form.h"

namespace swarm {
namespace {

using test::FormFixture;

// Tolerance in the world's Real type.
constexpr Real kTol = 1e-12L;

// --- direction and velocity bars ---

TEST(ResetBars, DirectionBarTurnsEverySlotKeepingSpeedAndCountsItsChanges) {
  // Speeds are taken beforehand so the test can check that the direction bar keeps them.
  FormFixture f;
  std::vector<Real> speeds;
  for (const Agent& ag : f.w().AgentTable) speeds.push_back(Speed(ag));
  EXPECT_EQ(f.form.Edit("EditDirX").Text(), "0") << "no change counted yet";

  // The bar position is shown divided by 10000: 15700 becomes 1.57.
  f.form.Bar("TrackBarSetDirection").SetPosition(15700);
  EXPECT_EQ(f.form.Edit("EditSetDirection").Text(), "1.57");
  EXPECT_EQ(f.form.Edit("EditDirX").Text(), "1");
  for (size_t i = 0; i < speeds.size(); ++i) {
    const Agent& ag = f.w().AgentTable[i];
    EXPECT_NEAR(Speed(ag), speeds[i], kTol) << "slot " << i;
    // A resting agent has no heading, so headings are checked only where the speed is above zero.
    if (speeds[i] > 0) {
      EXPECT_NEAR(Heading(ag), 1.57L, kTol) << "slot " << i;
    }
  }
  EXPECT_EQ(f.w().IterationCount, 0) << "no step";

  f.form.Bar("TrackBarSetDirection").SetPosition(15700);
  EXPECT_EQ(f.form.Edit("EditDirX").Text(), "1") << "an unchanged position is no change";
  // -31400 becomes -3.14, and the change counter moves to 2.
  f.form.Bar("TrackBarSetDirection").SetPosition(-31400);
  EXPECT_EQ(f.form.Edit("EditDirX").Text(), "2");
  EXPECT_EQ(f.form.Edit("EditSetDirection").Text(), "-3.14");
}

TEST(ResetBars, VelocityBarSetsEverySlotsSpeedAndStartsRestingAgentsAlongX) {
  FormFixture f;
  // Slot 3 is set to rest so the test can see which way the velocity bar starts it.
  Agent& resting = f.w().AgentTable[3];
  resting.DX = resting.DY = 0;
  const Real heading = Heading(f.w().AgentTable[0]);

  // The velocity bar position is divided by 1000: 7000 becomes 7.
  f.form.Bar("TrackBarSetVelocity").SetPosition(7000);
  EXPECT_EQ(f.form.Edit("EditSetVelocity").Text(), "7");
  EXPECT_EQ(f.form.Edit("EditVelX").Text(), "1");
  EXPECT_NEAR(Speed(f.w().AgentTable[0]), 7.0L, kTol);
  EXPECT_NEAR(Heading(f.w().AgentTable[0]), heading, kTol);
  EXPECT_NEAR(resting.DX, 7.0L, kTol);
  EXPECT_NEAR(resting.DY, 0.0L, kTol);
  // Slot 999 lies beyond the population but is still set.
  EXPECT_NEAR(Speed(f.w().AgentTable[999]), 7.0L, kTol) << "slots beyond the population too";

  f.form.Bar("TrackBarSetVelocity").SetPosition(1234);
  EXPECT_EQ(f.form.Edit("EditSetVelocity").Text(), "1.234");
  EXPECT_EQ(f.form.Edit("EditVelX").Text(), "2");
}

// --- sweeps ---

// Remembers how long the controller slept after each iteration.
class TimedPlatform : public test::FakePlatform {
 public:
  // Sleeps add up under the iteration count they happened at.
  std::map<int32_t, int32_t> sleptAfter;  // iteration count -> ms slept while it stood
  // This must point at the world before any Sleep call, and the fixture's constructor sets it.
  const World* world = nullptr;
  void Sleep(int32_t ms) override {
    FakePlatform::Sleep(ms);
    // The platform's own sleep runs first, then the milliseconds are recorded under the current
    // iteration count.
    sleptAfter[world->IterationCount] += ms;
  }
};

struct SweepFixture {
  // form is declared after world, canvas and platform, so all three exist when it is constructed.
  SweepFixture() : world(std::make_unique<World>()), form(*world, canvas, platform) {
    platform.world = world.get();
    form.Start(900, 900, 1);
    // Drawing is not recorded during the sweeps.
    canvas.record = false;
    // Rule 0 keeps every velocity, so the headings and speeds seen are the sweep's own.
    world->RuleIndex = 0;
    // A pump during the pauses records the flock's state.
    platform.script.assign(400, [this] { atPump.emplace_back(world->IterationCount, world->AgentTable[0]); });
  }
  std::unique_ptr<World> world;
  test::RecordingCanvas canvas;
  TimedPlatform platform;
  Controller form;
  std::vector<std::pair<int32_t, Agent>> atPump;
};

TEST(ResetSweeps, DirectionSweepStepsThirteenTimesPausingAndPumpingBetween) {
  SweepFixture s;
  const Real speed = Speed(s.world->AgentTable[0]);
  s.form.Edit("EditSetDirection").OnClick();

  // Expected heading after each of the 13 steps: down by 0.4 to -2.8, then back up to -0.4.
  const Real headings[] = {-0.4L, -0.8L, -1.2L, -1.6L, -2.0L, -2.4L, -2.8L,
                           -2.4L, -2.0L, -1.6L, -1.2L, -0.8L, -0.4L};
  EXPECT_EQ(s.world->IterationCount, 13);
  std::map<int32_t, int32_t> expected;
  // There is a pause of 500 ms after each of steps 1..12 and none after step 13.
  for (int32_t k = 1; k <= 12; ++k) expected[k] = 500;
  EXPECT_EQ(s.platform.sleptAfter, expected) << "500 ms after every step but the last";
  // The window is pumped during every pause, and the flock there heads as the sweep says.
  std::map<int32_t, int> pumps;
  for (const auto& [iteration, agent] : s.atPump) {
    ++pumps[iteration];
    // The pump's iteration count picks the expected heading: after step 1 the heading is -0.4.
    EXPECT_NEAR(Heading(agent), headings[iteration - 1], kTol) << "after step " << iteration;
    EXPECT_NEAR(Speed(agent), speed, kTol);
  }
  // Pumps happen at 12 distinct iterations and never after the last step.
  EXPECT_EQ(pumps.size(), 12u);
  EXPECT_EQ(pumps.count(13), 0u);
  EXPECT_NEAR(Heading(s.world->AgentTable[0]), -0.4L, kTol);
}

TEST(ResetSweeps, VelocitySweepStepsFourTimesAndLeavesTheFlockAtPointEight) {
  SweepFixture s;
  s.form.Edit("EditSetVelocity").OnClick();

  // The speed expected after each of steps 1..4.
  const Real speeds[] = {0.8L, 2.0L, 4.0L, 8.0L};
  EXPECT_EQ(s.world->IterationCount, 4);
  // Unlike the direction sweep, the velocity sweep pauses after its last step too.
  const std::map<int32_t, int32_t> expected{{1, 500}, {2, 500}, {3, 500}, {4, 500}};
  EXPECT_EQ(s.platform.sleptAfter, expected);
  std::map<int32_t, int> pumps;
  for (const auto& [iteration, agent] : s.atPump) {
    ++pumps[iteration];
    EXPECT_NEAR(Speed(agent), speeds[iteration - 1], kTol) << "after step " << iteration;
  }
  EXPECT_EQ(pumps.size(), 4u);
  // The last step runs at speed 8, yet every slot ends at 0.8.
  for (int32_t i = 0; i < kDefaultSlotCount; ++i)
    EXPECT_NEAR(Speed(s.world->AgentTable[i]), 0.8L, kTol) << "slot " << i;
}

TEST(ResetSweeps, CloseDuringAPauseEndsTheSweep) {
  SweepFixture s;
  s.platform.script.clear();
  // The first pump runs Panel1, which closes the window during the first pause.
  s.platform.script.push_back([&] { s.form.Do("Panel1"); });
  s.form.Edit("EditSetDirection").OnClick();
  // The sweep stops after one step.
  EXPECT_EQ(s.world->IterationCount, 1) << "no step after the window closed";
}

// --- Equalize Velocity and Form Right Lane ---

TEST(ResetButtons, EqualizeVelocityGivesMovingAgentsLaunchSpeedExceptUnderRuleSeven) {
  FormFixture f;
  Agent& resting = f.w().AgentTable[2];
  resting.DX = resting.DY = 0;
  const Real heading = Heading(f.w().AgentTable[0]);
  const Real dz = f.w().AgentTable[0].DZ;

  // Under rule 7 the button leaves the velocities as they were.
  f.w().RuleIndex = 7;
  const Real before = f.w().AgentTable[0].DX;
  f.form.Btn("ButtonEqualizeVelocity").Click();
  EXPECT_EQ(f.w().AgentTable[0].DX, before) << "rule 7 keeps its own spacing";

  f.w().RuleIndex = 2;
  // The fake platform counts blanks, and the count rising shows a redraw.
  const int blanks = f.platform.blanks;
  f.form.Btn("ButtonEqualizeVelocity").Click();
  EXPECT_GT(f.platform.blanks, blanks) << "redrawn";
  for (int32_t i = 0; i < f.w().Population; ++i) {
    if (i == 2) continue;
    // Every moving agent gets speed 1.5; slot 2 is skipped because it rests.
    EXPECT_NEAR(Speed(f.w().AgentTable[i]), 1.5L, 1e-9L) << "agent " << i;
  }
  EXPECT_NEAR(Heading(f.w().AgentTable[0]), heading, 1e-9L);
  EXPECT_EQ(f.w().AgentTable[0].DZ, dz);
  // The resting agent keeps a zero velocity rather than becoming NaN.
  EXPECT_EQ(resting.DX, 0);
  EXPECT_EQ(resting.DY, 0);
  EXPECT_FALSE(std::isnan(resting.DX));
}

TEST(ResetButtons, FormRightLaneLinesLiveAgentsUpOnTheMidlineMovingRight) {
  FormFixture f(900, 901);
  // With a population of 20, slot 20 is the first slot outside it, so 21 slots are copied to check
  // that it is left unchanged.
  f.form.Bar("TrackBarPopulation").SetPosition(20);
  std::vector<Agent> before(f.w().AgentTable.begin(), f.w().AgentTable.begin() + 21);

  f.form.Btn("ButtonFormRightLane").Click();
  for (int32_t i = 0; i < 20; ++i) {
    const Agent& ag = f.w().AgentTable[i];
    // With this fixture the midline is 450.
    EXPECT_EQ(ag.Y, 450) << "agent " << i;
    EXPECT_EQ(ag.PrevY, 450) << "agent " << i;
    EXPECT_EQ(ag.DY, 0) << "agent " << i;
    // DX becomes its absolute value, so every agent moves right at its old horizontal speed.
    EXPECT_EQ(ag.DX, std::fabs(before[i].DX)) << "agent " << i;
    EXPECT_EQ(ag.X, before[i].X) << "agent " << i;
  }
  EXPECT_EQ(f.w().AgentTable[20].Y, before[20].Y) << "slots beyond the population are left alone";
  // The button takes no step.
  EXPECT_EQ(f.w().IterationCount, 0);
}

}  // namespace
}  // namespace swarm
