/*
 * Exercises the rule, slider, follow and launch controls through FormFixture, reading both the
 * control state and the World fields the controls write. Rules are chosen one after another to
 * show which settings one rule leaves for the next: the orbit rule sets many fields at once, while
 * the social rule restores only the label and the pen. Launch tests pin the planets and the
 * cursor, then compare agent 2 with ring or line formulas. The orbit-timer test compares a fired
 * tick with a plan drawn from a twin started with the same seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "rules/launches.h"
#include "support/form_fixture.h"

namespace swarm {
namespace {

using test::FormFixture;

std::string Label5(const FormFixture& f) { return f.form.Find("Label5")->Caption; }

// --- rule selector ---

TEST(RuleSelector, OrbitRuleReconfiguresThenSocialRuleRestoresLabelAndPenOnly) {
  FormFixture f;
  f.canvas.record = false;
  Controller& form = f.form;
  // Counts notifications so the test can tell that each caption change reached the label's view,
  // once per rule choice.
  int labelViews = 0;
  form.Find("Label5")->OnModelChanged = [&] { ++labelViews; };
  // A pen width other than the default, so the test can see rule 18 keep it and rule 2 reset it.
  form.Radio("RadioGroupPenWidth").SetItemIndex(2);

  // Rule 18 sets shape, size, trails, independence, gravitation, outline, colour range and space
  // together; the trail group ends on item 1.
  form.Radio("RadioGroupRules").SetItemIndex(18);
  EXPECT_EQ(f.w().RuleIndex, 18);
  EXPECT_EQ(Label5(f), "Gravitation");
  EXPECT_EQ(labelViews, 1) << "the label's view must hear of the new caption";
  EXPECT_EQ(form.Radio("RadioGroupAgentViz").ItemIndex(), 3);
  EXPECT_EQ(f.w().ShapeMode, 3);
  EXPECT_EQ(f.w().AgentSize, 1);
  EXPECT_EQ(form.Radio("RadioGroupTrail").ItemIndex(), 1) << "index 3 clamps to \"Yes\"";
  EXPECT_TRUE(f.w().TrailsOn);
  EXPECT_EQ(f.w().Independence, 1000);
  EXPECT_EQ(f.w().Gravitation, 1000.0L);
  EXPECT_EQ(form.Edit("EditStubbornness").Text(), "1000");
  EXPECT_EQ(f.w().OutlineMode, 1);
  EXPECT_EQ(f.w().ColorRange, 3000);
  EXPECT_EQ(form.Radio("RadioGroupSpace").ItemIndex(), 3);
  EXPECT_EQ(f.w().SpaceMode, 3);
  EXPECT_EQ(form.Radio("RadioGroupPenWidth").ItemIndex(), 2) << "orbit rules leave the pen width";

  // The social rule changes only the label and resets the pen to item 0, width 1.
  form.Radio("RadioGroupRules").SetItemIndex(2);
  EXPECT_EQ(f.w().RuleIndex, 2);
  EXPECT_EQ(Label5(f), "Independence");
  EXPECT_EQ(labelViews, 2);
  EXPECT_EQ(form.Radio("RadioGroupPenWidth").ItemIndex(), 0);
  EXPECT_EQ(f.w().PenWidth, 1);
  // Everything else keeps what rule 18 set.
  EXPECT_EQ(f.w().ShapeMode, 3);
  EXPECT_EQ(f.w().AgentSize, 1);
  EXPECT_TRUE(f.w().TrailsOn);
  EXPECT_EQ(f.w().Independence, 1000);
  EXPECT_EQ(f.w().ColorRange, 3000);
  EXPECT_EQ(f.w().SpaceMode, 3);
}

TEST(RuleSelector, FallToEarthBoundsSpaceAndSlowsLaunches) {
  FormFixture f;
  f.canvas.record = false;
  // Rule 18 goes first so the test shows what rule 22 overrides: launch velocity 100 and space 0,
  // while colour range and gravitation keep rule 18's values.
  f.form.Radio("RadioGroupRules").SetItemIndex(18);
  f.form.Radio("RadioGroupRules").SetItemIndex(22);
  EXPECT_EQ(f.form.Bar("TrackBarLaunchVelocity").Position(), 100);
  EXPECT_EQ(f.form.Edit("EditLaunchVelocity").Text(), "100");
  EXPECT_EQ(f.w().LaunchVelocity, 100);
  // LaunchSpeed is the velocity times 0.001: 100 gives 0.1.
  EXPECT_NEAR(static_cast<double>(f.w().LaunchSpeed), 0.1, 1e-15);
  EXPECT_EQ(f.w().SpaceMode, 0);
  EXPECT_EQ(f.w().ColorRange, 3000);
  EXPECT_EQ(f.w().Gravitation, 1000.0L);
  EXPECT_EQ(Label5(f), "Independence") << "the field still follows the slider under another name";
}

TEST(RuleSelector, TrafficWavesOnlyEnlargeAgents) {
  FormFixture f;
  f.canvas.record = false;
  f.form.Radio("RadioGroupRules").SetItemIndex(18);
  // Pen width 3 after rule 18, to show that rule 10 keeps the pen and the Gravitation label and
  // changes only the agent size, to 20.
  f.form.Radio("RadioGroupPenWidth").SetItemIndex(3);
  f.form.Radio("RadioGroupRules").SetItemIndex(10);
  EXPECT_EQ(f.w().RuleIndex, 10);
  EXPECT_EQ(f.w().AgentSize, 20);
  EXPECT_EQ(f.form.Edit("EditSize").Text(), "20");
  EXPECT_EQ(Label5(f), "Gravitation");
  EXPECT_EQ(f.form.Radio("RadioGroupPenWidth").ItemIndex(), 3);
}

TEST(RuleSelector, SolarSystemRulesPlacePlanetsAfterEvolvingSpace) {
  for (int32_t rule : {20, 21}) {
    FormFixture f;
    f.canvas.record = false;
    // Evolving space is set before the planets are placed; each planet's Y is 450 + 50 plus 450
    // times its own fraction, and each starts with only a horizontal velocity.
    f.form.Radio("RadioGroupRules").SetItemIndex(rule);
    const World& w = f.w();
    EXPECT_EQ(w.SpaceMode, 3);
    const Agent& mars = w.AgentTable[0];
    const Agent& jupiter = w.AgentTable[1];
    EXPECT_EQ(mars.X, 450);
    EXPECT_EQ(mars.Y, 450 + 50 + 450 * 0.1357142857142857L);
    EXPECT_EQ(mars.PrevY, mars.Y);
    EXPECT_EQ(mars.DX, -2.844L);
    EXPECT_EQ(mars.DY, 0);
    EXPECT_EQ(jupiter.X, 450);
    EXPECT_EQ(jupiter.Y, 450 + 50 + 450 * 0.6871428571428572L);
    EXPECT_EQ(jupiter.DX, -1.54L);
  }
}

// --- sliders ---

TEST(RuleSliders, ReadOutsFollowTheClampedPosition) {
  struct Case {
    const char* bar;
    const char* edit;
    int32_t set, shown;
    // The World member that the bar writes, read back through .* below.
    int32_t World::*field;
  };
  // Positions outside a bar's range are clamped, so radius 0 becomes 1 and independence 2500
  // becomes 2000; the edit shows the clamped number.
  const Case cases[] = {
      {"TrackBarRadius", "EditRadius", 350, 350, &World::SightRadius},
      {"TrackBarRadius", "EditRadius", 0, 1, &World::SightRadius},
      {"TrackBarIndependence", "EditStubbornness", 2500, 2000, &World::Independence},
      {"TrackBarVariance", "EditVariance", 37, 37, &World::Variance},
  };
  for (const Case& c : cases) {
    FormFixture f;
    f.form.Bar(c.bar).SetPosition(c.set);
    EXPECT_EQ(f.w().*c.field, c.shown) << c.bar << " " << c.set;
    EXPECT_EQ(f.form.Edit(c.edit).Text(), std::to_string(c.shown)) << c.bar << " " << c.set;
  }
}

TEST(RuleSliders, IndependenceIsAlsoTheFieldStrength) {
  FormFixture f;
  // Before any slider moves, Gravitation is 0 and the variance read-out is " 0", with a leading
  // space.
  EXPECT_EQ(f.w().Gravitation, 0.0L) << "no field until the slider first moves";
  EXPECT_EQ(f.form.Edit("EditVariance").Text(), " 0");
  f.form.Bar("TrackBarIndependence").SetPosition(1234);
  EXPECT_EQ(f.w().Gravitation, 1234.0L);
}

// --- follow assignments ---

TEST(FollowControls, ButtonsAssignTargetsAndCursorChoiceSetsAgent0) {
  FormFixture f;
  // FollowNext targets i + 1, and the last of the 300 agents wraps back to 0.
  f.form.Btn("ButtonFollowNext").Click();
  EXPECT_EQ(f.w().AgentTable[0].Target, 1);
  EXPECT_EQ(f.w().AgentTable[299].Target, 0);
  f.form.Btn("ButtonFollowThree").Click();
  for (int32_t i = 0; i < 300; ++i) ASSERT_LT(f.w().AgentTable[i].Target, 3);
  f.form.Btn("ButtonFollow139Hierarchy").Click();
  EXPECT_EQ(f.w().AgentTable[9].Target, 2);

  EXPECT_FALSE(f.w().Agent0FollowsCursor);
  // Item 0 of the group turns cursor following on, and item 1 turns it off.
  f.form.Radio("RadioGroupAgent0Follows").SetItemIndex(0);
  EXPECT_TRUE(f.w().Agent0FollowsCursor);
  f.form.Radio("RadioGroupAgent0Follows").SetItemIndex(1);
  EXPECT_FALSE(f.w().Agent0FollowsCursor);
}

// --- launch velocity ---

TEST(LaunchVelocity, TypedValueBeyondRangeIsLimitedBySlider) {
  FormFixture f;
  // Typed text goes through the slider, so 6000 clamps to the 5000 maximum, the edit is rewritten
  // to 5000 and the speed becomes 5000 × 0.001 = 5.0.
  f.form.Edit("EditLaunchVelocity").SetText("6000");
  EXPECT_EQ(f.form.Bar("TrackBarLaunchVelocity").Position(), 5000);
  EXPECT_EQ(f.form.Edit("EditLaunchVelocity").Text(), "5000");
  EXPECT_EQ(f.w().LaunchVelocity, 5000);
  EXPECT_EQ(f.w().LaunchSpeed, 5.0L);

  f.form.Edit("EditLaunchVelocity").SetText("250");
  EXPECT_EQ(f.form.Bar("TrackBarLaunchVelocity").Position(), 250);
  EXPECT_NEAR(static_cast<double>(f.w().LaunchSpeed), 0.25, 1e-15);
  EXPECT_TRUE(f.platform.errors.empty());
}

TEST(LaunchVelocity, NonNumericTextReportsAndChangesNothing) {
  // Empty text, letters and a number beyond the 32-bit range each give one error and leave the
  // default 1500 and speed 1.5 unchanged.
  for (const std::string text : {"", "abc", "99999999999"}) {
    FormFixture f;
    f.form.Edit("EditLaunchVelocity").SetText(text);
    ASSERT_EQ(f.platform.errors.size(), 1u) << "'" << text << "'";
    EXPECT_EQ(f.platform.errors[0], "'" + text + "' is not a valid integer value");
    EXPECT_EQ(f.w().LaunchVelocity, 1500);
    EXPECT_EQ(f.w().LaunchSpeed, 1.5L);
    EXPECT_EQ(f.form.Bar("TrackBarLaunchVelocity").Position(), 1500);
  }
}

// --- launches through their controls ---

TEST(LaunchControls, EachSitePlacesAgentTwoAndSparesThePlanets) {
  constexpr long double kPi = std::numbers::pi_v<long double>;
  // Agent 2's angle on a ring of 300 agents: 2π × 2 / 300.
  const long double theta = 2 * kPi * 2 / 300;
  struct Case {
    const char* what;
    std::function<void(Controller&)> act;
    long double cx, cy, r;     // ring centre and radius; r = 0 for the line launches
    long double x, y, dx, dy;  // expected for the line launches
  };
  // Mars at (100, 200), Jupiter at (300, 400), cursor at (500, 600), launch speed 1.5.
  const Case cases[] = {
      {"Mars", [](Controller& t) { t.Btn("ButtonLaunchAsteroidsFromMars").Click(); }, 100, 200, 10, 0, 0, 0, 0},
      {"Jupiter", [](Controller& t) { t.Btn("ButtonLaunchAsteroidsFromJupiter").Click(); }, 300, 400, 20, 0, 0, 0,
       0},
      {"Cursor", [](Controller& t) { t.LaunchFromCursorGesture(); }, 500, 600, 20, 0, 0, 0, 0},
      {"Radius", [](Controller& t) { t.Btn("ButtonLaunchAsteroidsFromRadius").Click(); }, 0, 0, 0, 450,
       450 + 50 + (2.0L / 300) * 450, -1.5L, 0},
      {"Top", [](Controller& t) { t.Btn("ButtonLaunchAsteroidsFromTop").Click(); }, 0, 0, 0, 6, 0, 0, 1.5L},
  };
  for (const Case& c : cases) {
    FormFixture f;
    World& w = f.w();
    // The planets and the cursor are pinned so that each case's ring centre is known.
    w.AgentTable[0].X = 100, w.AgentTable[0].Y = 200;
    w.AgentTable[1].X = 300, w.AgentTable[1].Y = 400;
    w.CursorX = 500, w.CursorY = 600;
    const Agent mars = w.AgentTable[0];
    const int blanks = f.platform.blanks;
    c.act(f.form);
    // Each launch redraws once before it places agents.
    EXPECT_EQ(f.platform.blanks, blanks + 1) << c.what << ": the display is redrawn first";
    const Agent& a = w.AgentTable[2];
    if (c.r > 0) {
      EXPECT_NEAR(static_cast<double>(a.X), static_cast<double>(c.cx + c.r * std::cos(theta)), 1e-9)
          << c.what;
      EXPECT_NEAR(static_cast<double>(a.Y), static_cast<double>(c.cy + c.r * std::sin(theta)), 1e-9)
          << c.what;
      // Ring launches give speed 6, which is 4 times the launch speed of 1.5.
      EXPECT_NEAR(static_cast<double>(std::hypot(a.DX, a.DY)), 6.0, 1e-12) << c.what;
    } else {
      // The Radius launch puts agent 2 at x 450 moving left at the launch speed, and the Top
      // launch puts it at (6, 0) moving down.
      EXPECT_NEAR(static_cast<double>(a.X), static_cast<double>(c.x), 1e-9) << c.what;
      EXPECT_NEAR(static_cast<double>(a.Y), static_cast<double>(c.y), 1e-9) << c.what;
      EXPECT_EQ(a.DX, c.dx) << c.what;
      EXPECT_EQ(a.DY, c.dy) << c.what;
    }
    // The launched agent starts with PrevX equal to X, and Mars in slot 0 keeps its position and
    // velocity.
    EXPECT_EQ(a.PrevX, a.X) << c.what;
    EXPECT_EQ(w.AgentTable[0].X, mars.X) << c.what;
    EXPECT_EQ(w.AgentTable[0].DX, mars.DX) << c.what;
    EXPECT_EQ(w.ColorClock, 400) << c.what;
  }
}

// --- orbit timer ---

// What a tick will do, drawn from a twin started with the same seed, and
// where the planets stand when the tick begins.
struct Twin {
  OrbitTickPlan plan;
  Agent mars, jupiter;
};

// Builds a fixture with the same seed, sets space item 2 and 700 agents (the population the fired
// tick is expected to reach), records the planets and then draws the plan; the test relies on the
// fired timer drawing the same plan from the same seed.
Twin TwinOf(uint32_t seed) {
  FormFixture g(900, 900, seed);
  g.canvas.record = false;
  g.form.Radio("RadioGroupSpace").SetItemIndex(2);
  g.form.Bar("TrackBarPopulation").SetPosition(700);
  const Agent mars = g.w().AgentTable[0], jupiter = g.w().AgentTable[1];
  return {PlanOrbitTick(g.w()), mars, jupiter};
}

TEST(OrbitTimer, ControlsShowTheDrawnScenario) {
  bool sawTwoStages = false, sawSeekOnly = false, sawOrbitOnly = false, sawPlanetLaunch = false;
  // 24 seeds, which the final check requires to include a two-stage tick, a seek-only tick, an
  // orbit-only tick and a planet launch.
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    const Twin twin = TwinOf(seed);
    const OrbitTickPlan& plan = twin.plan;
    FormFixture f(900, 900, seed);
    f.canvas.record = false;
    f.form.Tmr("TimerOrbits").SetEnabled(true);
    f.form.Tmr("TimerOrbits").Fire();
    const World& w = f.w();
    const Controller& form = f.form;
    SCOPED_TRACE("seed " + std::to_string(seed));

    const OrbitStage& first = plan.Stages[0];
    const OrbitStage& last = plan.Stages[plan.StageCount - 1];
    EXPECT_EQ(w.Population, 700);
    // With 700 agents in one ring, the last agent targets agent 0.
    EXPECT_EQ(w.AgentTable[699].Target, 0) << "the targets form one ring";
    EXPECT_EQ(form.Radio("RadioGroupColor").ItemIndex(), plan.ColorItem);
    EXPECT_EQ(w.ColorMode, plan.ColorItem);
    EXPECT_EQ(form.Radio("RadioGroupRules").ItemIndex(), last.Rule);
    EXPECT_EQ(w.RuleIndex, last.Rule);

    // The launch comes from the last stage if that stage launches, otherwise from the first.
    const OrbitStage& launch = last.Launch ? last : first;
    EXPECT_EQ(form.Bar("TrackBarLaunchVelocity").Position(), launch.LaunchVelocity);
    EXPECT_EQ(form.Edit("EditLaunchVelocity").Text(), std::to_string(launch.LaunchVelocity));
    // The launch uses the speed just set and starts where the planets stood
    // before a rule choice could re-place them.
    const Agent& a = w.AgentTable[2];
    const long double v = launch.LaunchVelocity * 0.001L;
    // Uses the same 0.001 scale as LaunchSpeed: a radius launch starts at the sun's X moving left
    // at v, and a planet launch lies on a ring around the planet's position before the tick, with
    // speed 4v.
    if (launch.Site == LaunchSite::kRadius) {
      EXPECT_EQ(a.X, w.SunX);
      EXPECT_EQ(a.DX, -v);
    } else {
      const Agent& centre = launch.Site == LaunchSite::kMars ? twin.mars : twin.jupiter;
      const long double r = launch.Site == LaunchSite::kMars ? 10 : 20;
      const long double theta = 2 * std::numbers::pi_v<long double> * 2 / 700;
      EXPECT_NEAR(static_cast<double>(a.X), static_cast<double>(centre.X + r * std::cos(theta)), 1e-9);
      EXPECT_NEAR(static_cast<double>(std::hypot(a.DX, a.DY)), static_cast<double>(4 * v), 1e-12);
    }

    // Rule 6 is the seek-only case: space 2, the Independence label, and the edit showing the
    // first stage's independence.
    if (last.Rule == 6) {
      sawSeekOnly = true;
      EXPECT_EQ(w.SpaceMode, 2);
      EXPECT_EQ(form.Edit("EditStubbornness").Text(), std::to_string(first.Independence));
      EXPECT_EQ(form.Find("Label5")->Caption, "Independence");
    } else {
      // The orbit rule sets the slider to 1000 after any seek stage set it.
      EXPECT_EQ(w.SpaceMode, 3);
      EXPECT_EQ(w.Independence, 1000);
      EXPECT_EQ(form.Find("Label5")->Caption, "Gravitation");
      // Two stages here means a first stage without a launch, followed by a radius launch under
      // the orbit rule.
      if (plan.StageCount == 2) {
        sawTwoStages = true;
        EXPECT_FALSE(first.Launch) << "the redrawn scenario launches from below the sun";
        EXPECT_EQ(last.Site, LaunchSite::kRadius);
      } else {
        sawOrbitOnly = true;
      }
      // Under rule 20, Mars keeps its placed DX of -2.844, and any site other than kRadius counts
      // as a planet launch.
      if (last.Rule == 20) {
        EXPECT_EQ(w.AgentTable[0].DX, -2.844L);
        sawPlanetLaunch |= last.Site != LaunchSite::kRadius;
      }
    }
  }
  EXPECT_TRUE(sawTwoStages && sawSeekOnly && sawOrbitOnly && sawPlanetLaunch)
      << "the seeds should cover every kind of tick";
}

}  // namespace
}  // namespace swarm
