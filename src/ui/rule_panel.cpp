// " Agent Settings ": the rule selector and what a rule choice reconfigures,
// the sight, independence and variation sliders, the follow assignments and
// the launches of asteroids with the orbit timer.
#include <string>

#include "model/parameters.h"
#include "model/presets.h"
#include "rules/bodies.h"
#include "rules/follow.h"
#include "rules/launches.h"
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

namespace {

using K = ControlKind;
constexpr int32_t P = -1;  // the parent's colour

// clang-format off
constexpr ControlRow kAgentSettings[] = {
  // name, kind, parent, left, top, width, height, caption, items, min, max, initial, columns/ticks, colour, bold
  {"RadioGroupRules", K::RadioGroup, "GroupBox8", 14, 20, 899, 120, " Agent Behavioral Rules ",
   "0 Ignore everyone|1 Copy nearest neighbor|2 Average agents in sight|3 Seek cursor (left-click fix/free)|"
   "4 Flee cursor (left-click fix/free)|5 Copy nearest neighbor's color|6 Seek assigned individual|"
   "7 ... empty ...|8 Seek nearest neighbor|9 Flee nearest neighbor|10 Traffic Density Waves|"
   "11 Seek Four Points|12 Seek if dist>radius, else flee|13 Seek Lissajous figure|14 Seek slower, flee faster|"
   "15 Seek radius from cursor|16 Orbit cursor|17 Orbit 5 repulsors|18 Orbit 1 Sun|19 Orbit 2 Suns|"
   "20 Orbit Sun Mars Jupiter 1|21 Orbit Sun Mars Jupiter 2|22 Fall to Earth", 0, 0, 0, 5, kInnerGroupColour, false},

  // The rule's, and the sight radius's range and value at start: the parameter table's.
  {"TrackBarRadius", K::TrackBar, "GroupBox8", 9, 149, 260, 20, "", "", 0, 0, 0, 50, P, false},
  {"EditRadius", K::Edit, "GroupBox8", 279, 149, 40, 21, "", "", 0, 0, 0, 0, kMirrorColour, false},
  {"Label4", K::Label, "GroupBox8", 327, 152, 90, 13, "Sight Radius", "", 0, 0, 0, 0, P, false},
  {"TrackBarIndependence", K::TrackBar, "GroupBox8", 9, 178, 260, 20, "", "", 1, 2000, 300, 200, P, false},
  {"EditStubbornness", K::Edit, "GroupBox8", 279, 179, 40, 21, "300", "", 0, 0, 0, 0, kMirrorColour, false},
  {"Label5", K::Label, "GroupBox8", 327, 182, 90, 13, "Independence", "", 0, 0, 0, 0, P, false},
  {"TrackBarVariance", K::TrackBar, "GroupBox8", 9, 204, 260, 20, "", "", 0, 200, 0, 10, P, false},
  {"EditVariance", K::Edit, "GroupBox8", 279, 206, 40, 21, " 0", "", 0, 0, 0, 0, kMirrorColour, false},
  {"Label6", K::Label, "GroupBox8", 327, 209, 90, 13, "Variation", "", 0, 0, 0, 0, P, false},

  {"GroupBox3", K::GroupBox, "GroupBox8", 429, 155, 268, 45, " Assign an Agent an Agent to Seek ", "", 0, 0, 0, 0, kInnerGroupColour, false},
  {"ButtonFollowRandomAgent", K::Button, "GroupBox3", 8, 18, 40, 20, "Rand", "", 0, 0, 0, 0, P, false},
  {"ButtonFollowNext", K::Button, "GroupBox3", 54, 18, 40, 20, "Next", "", 0, 0, 0, 0, P, false},
  {"ButtonFollow139Hierarchy", K::Button, "GroupBox3", 100, 18, 45, 20, "1:3:9", "", 0, 0, 0, 0, P, false},
  {"ButtonFollowThree", K::Button, "GroupBox3", 151, 18, 30, 20, "3", "", 0, 0, 0, 0, P, false},
  {"RadioGroupAgent0Follows", K::RadioGroup, "GroupBox3", 186, 9, 70, 30, " Cursor ", "Y|N", 0, 0, 1, 2, kNestedRadioColour, false},

  {"GroupBox13", K::GroupBox, "GroupBox8", 711, 155, 202, 255, " Launch Agents or Asteroids from: ", "", 0, 0, 0, 0, kLaunchGroupColour, false},
  {"GroupBoxLaunchSites", K::GroupBox, "GroupBox13", 8, 20, 186, 70, "", "", 0, 0, 0, 0, kLaunchInnerColour, false},
  {"ButtonLaunchAsteroidsFromMars", K::Button, "GroupBoxLaunchSites", 8, 18, 40, 40, "\u2642", "", 0, 0, 0, 0, P, true},
  {"ButtonLaunchAsteroidsFromJupiter", K::Button, "GroupBoxLaunchSites", 52, 18, 40, 40, "\u2643", "", 0, 0, 0, 0, P, true},
  {"ButtonLaunchAsteroidsFromRadius", K::Button, "GroupBoxLaunchSites", 96, 18, 40, 40, "\u2B45", "", 0, 0, 0, 0, P, true},
  {"ButtonLaunchAsteroidsFromTop", K::Button, "GroupBoxLaunchSites", 140, 18, 40, 40, "\u27F1", "", 0, 0, 0, 0, P, true},
  {"Label32", K::Label, "GroupBox13", 14, 100, 180, 13, "Cursor: ctrl-wheel-click", "", 0, 0, 0, 0, P, false},
  {"GroupBoxLaunchVelocity", K::GroupBox, "GroupBox13", 8, 125, 186, 110, " Velocity ", "", 0, 0, 0, 0, kLaunchInnerColour, false},
  {"TrackBarLaunchVelocity", K::TrackBar, "GroupBoxLaunchVelocity", 8, 24, 170, 30, "", "", 1, 5000, 1500, 1000, P, false},
  {"EditLaunchVelocity", K::Edit, "GroupBoxLaunchVelocity", 10, 68, 45, 21, "1500", "", 0, 0, 0, 0, 0xFFFFFF, false},
  {"Label22", K::Label, "GroupBoxLaunchVelocity", 62, 72, 100, 13, "in thousandths", "", 0, 0, 0, 0, P, false},
};
// clang-format on

}  // namespace

std::span<const ControlRow> AgentSettingsControls() { return kAgentSettings; }

void Controller::ConnectRuleHandlers() {
  On(ui_.RadioGroupRules, &Controller::RadioGroupRulesClick);
  On(ui_.TrackBarRadius, &Controller::TrackBarRadiusChange);
  On(ui_.TrackBarIndependence, &Controller::TrackBarIndependenceChange);
  On(ui_.TrackBarVariance, &Controller::TrackBarVarianceChange);
  On(ui_.ButtonFollowRandomAgent, &Controller::ButtonFollowRandomAgentClick);
  On(ui_.ButtonFollowNext, &Controller::ButtonFollowNextClick);
  On(ui_.ButtonFollow139Hierarchy, &Controller::ButtonFollow139HierarchyClick);
  On(ui_.ButtonFollowThree, &Controller::ButtonFollowThreeClick);
  On(ui_.RadioGroupAgent0Follows, &Controller::RadioGroupAgent0FollowsClick);
  On(ui_.ButtonLaunchAsteroidsFromMars, &Controller::ButtonLaunchAsteroidsFromMarsClick);
  On(ui_.ButtonLaunchAsteroidsFromJupiter, &Controller::ButtonLaunchAsteroidsFromJupiterClick);
  On(ui_.ButtonLaunchAsteroidsFromRadius, &Controller::ButtonLaunchAsteroidsFromRadiusClick);
  On(ui_.ButtonLaunchAsteroidsFromTop, &Controller::ButtonLaunchAsteroidsFromTopClick);
  On(ui_.TrackBarLaunchVelocity, &Controller::TrackBarLaunchVelocityChange);
  On(ui_.EditLaunchVelocity, &Controller::EditLaunchVelocityChange);
  On(ui_.TimerOrbits, &Controller::TimerOrbitsTimer);
}

// --- rule selector and sliders ---

void Controller::RadioGroupRulesClick() {
  const int32_t rule = ui_.RadioGroupRules.ItemIndex();
  w_.RuleIndex = rule;
  // Each control of the preset runs its own handler, so the settings behind it follow;
  // one already showing the value is left alone.
  const RulePreset preset = PresetForRule(rule);
  if (preset.IndependenceWord) ui_.Label5.SetCaption(preset.IndependenceWord);
  for (const PresetValue& v : preset.Values) ShowParameter(*FindParameter(v.Parameter), v.Value);
  if (preset.PlacesPlanets) PlaceMarsAndJupiter(w_);
}

void Controller::TrackBarRadiusChange() {
  w_.SightRadius = ui_.TrackBarRadius.Position();
  ui_.EditRadius.SetText(std::to_string(w_.SightRadius));
}

void Controller::TrackBarIndependenceChange() {
  w_.Independence = ui_.TrackBarIndependence.Position();
  // The orbit rules read the same slider as their field strength.
  w_.Gravitation = static_cast<Real>(w_.Independence);
  ui_.EditStubbornness.SetText(std::to_string(w_.Independence));
}

void Controller::TrackBarVarianceChange() {
  w_.Variance = ui_.TrackBarVariance.Position();
  ui_.EditVariance.SetText(std::to_string(w_.Variance));
}

// --- follow assignments ---

void Controller::ButtonFollowRandomAgentClick() { AssignTargetsRandom(w_); }
void Controller::ButtonFollowNextClick() { AssignTargetsNext(w_); }
void Controller::ButtonFollow139HierarchyClick() { AssignTargetsHierarchy(w_); }
void Controller::ButtonFollowThreeClick() { AssignTargetsThree(w_); }

void Controller::RadioGroupAgent0FollowsClick() {
  w_.Agent0FollowsCursor = ui_.RadioGroupAgent0Follows.ItemIndex() == 0;
}

// --- launches ---

// The display shows every agent where it stood before the launch moves them.
void Controller::ButtonLaunchAsteroidsFromMarsClick() {
  RedrawAllNow();
  LaunchFromMars(w_);
}

void Controller::ButtonLaunchAsteroidsFromJupiterClick() {
  RedrawAllNow();
  LaunchFromJupiter(w_);
}

void Controller::ButtonLaunchAsteroidsFromRadiusClick() {
  RedrawAllNow();
  LaunchFromRadius(w_);
}

void Controller::ButtonLaunchAsteroidsFromTopClick() {
  RedrawAllNow();
  LaunchFromTop(w_);
}

void Controller::LaunchFromCursorGesture() {
  RedrawAllNow();
  LaunchFromCursor(w_);
}

void Controller::TrackBarLaunchVelocityChange() {
  w_.LaunchVelocity = ui_.TrackBarLaunchVelocity.Position();
  // The edit's own handler finds the slider already there and stops.
  ui_.EditLaunchVelocity.SetText(std::to_string(w_.LaunchVelocity));
  w_.LaunchSpeed = w_.LaunchVelocity * 0.001_r;
}

void Controller::EditLaunchVelocityChange() {
  const std::optional<int32_t> v = ReadInteger(ui_.EditLaunchVelocity);
  if (!v) return;
  w_.LaunchVelocity = *v;
  // The slider limits the value; when it moves, its handler rewrites the edit.
  ui_.TrackBarLaunchVelocity.SetPosition(*v);
}

void Controller::TimerOrbitsTimer() {
  ui_.RadioGroupSpace.SetItemIndex(kSpaceInfinite);
  ui_.TrackBarPopulation.SetPosition(700);
  // No handler run below draws from the generator, so every draw of the tick
  // is made here, in its order.
  const OrbitTickPlan plan = PlanOrbitTick(w_);
  ui_.RadioGroupColor.SetItemIndex(plan.ColorItem);
  for (int32_t i = 0; i < plan.StageCount; ++i) {
    const OrbitStage& s = plan.Stages[i];
    if (s.Launch) {
      ui_.TrackBarLaunchVelocity.SetPosition(s.LaunchVelocity);
      RedrawAllNow();
      Launch(w_, s.Site);
    }
    if (s.SetIndependence) ui_.TrackBarIndependence.SetPosition(s.Independence);
    ui_.RadioGroupRules.SetItemIndex(s.Rule);
  }
}

}  // namespace swarm
