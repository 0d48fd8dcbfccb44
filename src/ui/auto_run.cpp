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

void TForm1::ConnectAutoRunHandlers() {
  On(ui_.RadioGroupAuto, &TForm1::RadioGroupAutoClick);
  On(ui_.TimerColor, &TForm1::TimerColorTimer);
  On(ui_.TimerRules, &TForm1::TimerRulesTimer);
  On(ui_.TimerRadius, &TForm1::TimerRadiusTimer);
  On(ui_.TimerIndependence, &TForm1::TimerIndependenceTimer);
  On(ui_.TimerVariance, &TForm1::TimerVarianceTimer);
  On(ui_.TimerReset, &TForm1::TimerResetTimer);
  On(ui_.TimerTrails, &TForm1::TimerTrailsTimer);
  On(ui_.TimerCursor, &TForm1::TimerCursorTimer);
  On(ui_.TimerPopulation, &TForm1::TimerPopulationTimer);
  On(ui_.TimerRefresh, &TForm1::TimerRefreshTimer);
  On(ui_.TimerSize, &TForm1::TimerSizeTimer);
}

void TForm1::RadioGroupAutoClick() {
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

void TForm1::TimerColorTimer() { ui_.RadioGroupColor.SetItemIndex(RandomInt(w_, 10) + 1); }

void TForm1::TimerRulesTimer() { ui_.RadioGroupRules.SetItemIndex(RandomInt(w_, 15) + 1); }

// A draw of 0 meets the bar's minimum of 1.
void TForm1::TimerRadiusTimer() { ui_.TrackBarRadius.SetPosition(RandomInt(w_, 400)); }

void TForm1::TimerIndependenceTimer() { ui_.TrackBarIndependence.SetPosition(RandomInt(w_, 2000) + 1); }

void TForm1::TimerVarianceTimer() { ui_.TrackBarVariance.SetPosition(RandomInt(w_, 200)); }

void TForm1::TimerResetTimer() { DoResetPopulation(); }

// The trail group has two items: draws of 2 and 3 select its last, "Yes".
void TForm1::TimerTrailsTimer() { ui_.RadioGroupTrail.SetItemIndex(RandomInt(w_, 4)); }

void TForm1::TimerCursorTimer() {
  w_.CursorX = RandomInt(w_, w_.WorldWidth - 20) + 10;
  w_.CursorY = RandomInt(w_, w_.WorldHeight - 20) + 10;
}

void TForm1::TimerPopulationTimer() { ui_.TrackBarPopulation.SetPosition(RandomInt(w_, 675) + 20); }

void TForm1::TimerRefreshTimer() { platform_.RepaintWindow(); }

void TForm1::TimerSizeTimer() { ui_.TrackBarSize.SetPosition(RandomInt(w_, 47) + 2); }

}  // namespace swarm
