// Auto-run: timers with long, unrelated periods keep changing the settings
// while the simulation runs. Every change goes through a panel control, so its
// own handler applies it and the panel always shows the current value.
#include <array>

#include "ui/form.h"

namespace swarm {

namespace {

// The timer variant's timers, in the order they are switched on.
std::array<Timer*, 13> ShowTimers(const FormControls& ui) {
  return {&ui.TimerColor,  &ui.TimerRules,   &ui.TimerRadius,     &ui.TimerIndependence, &ui.TimerVariance,
          &ui.TimerReset,  &ui.TimerTrails,  &ui.TimerCursor,     &ui.TimerPopulation,   &ui.TimerOneSecond,
          &ui.TimerRefresh, &ui.TimerSize,   &ui.TimerBeatsPerSecond};
}

// Rules under which auto-run launches orbit scenarios instead.
bool IsOrbitRule(int32_t rule) {
  return rule == kRuleSeekAssigned || (rule >= kRuleOrbitOneSun && rule <= kRuleOrbitSunLightPlanets);
}

}  // namespace

void Controller::ConnectAutoRunHandlers() {
  On(ui_.RadioGroupAuto, &Controller::RadioGroupAutoClick);
  On(ui_.TimerColor, &Controller::TimerColorTimer);
  On(ui_.TimerRules, &Controller::TimerRulesTimer);
  On(ui_.TimerRadius, &Controller::TimerRadiusTimer);
  On(ui_.TimerIndependence, &Controller::TimerIndependenceTimer);
  On(ui_.TimerVariance, &Controller::TimerVarianceTimer);
  On(ui_.TimerReset, &Controller::TimerResetTimer);
  On(ui_.TimerTrails, &Controller::TimerTrailsTimer);
  On(ui_.TimerCursor, &Controller::TimerCursorTimer);
  On(ui_.TimerPopulation, &Controller::TimerPopulationTimer);
  On(ui_.TimerRefresh, &Controller::TimerRefreshTimer);
  On(ui_.TimerSize, &Controller::TimerSizeTimer);
}

void Controller::RadioGroupAutoClick() {
  Control& panel = ui_.GroupBoxControls;
  if (ui_.RadioGroupAuto.ItemIndex() == 1) {
    if (IsOrbitRule(w_.RuleIndex)) {
      ui_.RadioGroupSpace.SetItemIndex(kSpaceInfinite);
      ui_.TimerOrbits.SetEnabled(true);
    } else {
      w_.CursorX = RandomInt(w_, w_.WorldWidth - 10);
      w_.CursorY = RandomInt(w_, w_.WorldHeight - 10);
      panel.SetVisible(false);
      for (Timer* timer : ShowTimers(ui_)) timer->SetEnabled(true);
      w_.AutoRun = true;
    }
  } else {
    panel.SetVisible(true);
    for (Timer* timer : ShowTimers(ui_)) timer->SetEnabled(false);
    ui_.TimerOrbits.SetEnabled(false);
    w_.AutoRun = false;
  }
  // Either choice starts the simulation if it was stopped.
  RunLoop();
}

void Controller::TimerColorTimer() { ui_.RadioGroupColor.SetItemIndex(RandomInt(w_, 10) + 1); }

void Controller::TimerRulesTimer() { ui_.RadioGroupRules.SetItemIndex(RandomInt(w_, 15) + 1); }

// A draw of 0 meets the bar's minimum of 1.
void Controller::TimerRadiusTimer() { ui_.TrackBarRadius.SetPosition(RandomInt(w_, 400)); }

void Controller::TimerIndependenceTimer() { ui_.TrackBarIndependence.SetPosition(RandomInt(w_, 2000) + 1); }

void Controller::TimerVarianceTimer() { ui_.TrackBarVariance.SetPosition(RandomInt(w_, 200)); }

void Controller::TimerResetTimer() { DoResetPopulation(); }

// The trail group has two items: draws of 2 and 3 select its last, "Yes".
void Controller::TimerTrailsTimer() { ui_.RadioGroupTrail.SetItemIndex(RandomInt(w_, 4)); }

void Controller::TimerCursorTimer() {
  w_.CursorX = RandomInt(w_, w_.WorldWidth - 20) + 10;
  w_.CursorY = RandomInt(w_, w_.WorldHeight - 20) + 10;
}

void Controller::TimerPopulationTimer() { ui_.TrackBarPopulation.SetPosition(RandomInt(w_, 675) + 20); }

void Controller::TimerRefreshTimer() { platform_.RepaintWindow(); }

void Controller::TimerSizeTimer() { ui_.TrackBarSize.SetPosition(RandomInt(w_, 47) + 2); }

}  // namespace swarm
