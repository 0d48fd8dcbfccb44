// Auto-run: timers with long, unrelated periods keep changing the settings
// while the simulation runs. Every change goes through a panel control, so its
// own handler applies it and the panel always shows the current value.
#include "ui/form.h"

namespace swarm {

namespace {

// The timer variant's timers, in the order they are switched on.
constexpr const char* kShowTimers[] = {
    "TimerColor",  "TimerRules",      "TimerRadius",     "TimerIndependence", "TimerVariance",
    "TimerReset",  "TimerTrails",     "TimerCursor",     "TimerPopulation",   "TimerOneSecond",
    "TimerRefresh", "TimerSize",      "TimerBeatsPerSecond",
};

// Rules under which auto-run launches orbit scenarios instead.
bool IsOrbitRule(int32_t rule) { return rule == 6 || (rule >= 18 && rule <= 21); }

}  // namespace

void TForm1::ConnectAutoRunHandlers() {
  On("RadioGroupAuto", &TForm1::RadioGroupAutoClick);
  On("TimerColor", &TForm1::TimerColorTimer);
  On("TimerRules", &TForm1::TimerRulesTimer);
  On("TimerRadius", &TForm1::TimerRadiusTimer);
  On("TimerIndependence", &TForm1::TimerIndependenceTimer);
  On("TimerVariance", &TForm1::TimerVarianceTimer);
  On("TimerReset", &TForm1::TimerResetTimer);
  On("TimerTrails", &TForm1::TimerTrailsTimer);
  On("TimerCursor", &TForm1::TimerCursorTimer);
  On("TimerPopulation", &TForm1::TimerPopulationTimer);
  On("TimerRefresh", &TForm1::TimerRefreshTimer);
  On("TimerSize", &TForm1::TimerSizeTimer);
}

void TForm1::RadioGroupAutoClick() {
  Control& panel = *Find("GroupBoxControls");
  if (Radio("RadioGroupAuto").ItemIndex() == 1) {
    if (IsOrbitRule(w_.RuleIndex)) {
      Radio("RadioGroupSpace").SetItemIndex(2);
      Tmr("TimerOrbits").SetEnabled(true);
    } else {
      w_.CursorX = RandomInt(w_, w_.WorldWidth - 10);
      w_.CursorY = RandomInt(w_, w_.WorldHeight - 10);
      panel.SetVisible(false);
      for (const char* name : kShowTimers) Tmr(name).SetEnabled(true);
      w_.AutoRun = true;
    }
  } else {
    panel.SetVisible(true);
    for (const char* name : kShowTimers) Tmr(name).SetEnabled(false);
    Tmr("TimerOrbits").SetEnabled(false);
    w_.AutoRun = false;
  }
  // Either choice starts the simulation if it was stopped.
  RunLoop();
}

void TForm1::TimerColorTimer() { Radio("RadioGroupColor").SetItemIndex(RandomInt(w_, 10) + 1); }

void TForm1::TimerRulesTimer() { Radio("RadioGroupRules").SetItemIndex(RandomInt(w_, 15) + 1); }

// A draw of 0 meets the bar's minimum of 1.
void TForm1::TimerRadiusTimer() { Bar("TrackBarRadius").SetPosition(RandomInt(w_, 400)); }

void TForm1::TimerIndependenceTimer() { Bar("TrackBarIndependence").SetPosition(RandomInt(w_, 2000) + 1); }

void TForm1::TimerVarianceTimer() { Bar("TrackBarVariance").SetPosition(RandomInt(w_, 200)); }

void TForm1::TimerResetTimer() { DoResetPopulation(); }

// The trail group has two items: draws of 2 and 3 select its last, "Yes".
void TForm1::TimerTrailsTimer() { Radio("RadioGroupTrail").SetItemIndex(RandomInt(w_, 4)); }

void TForm1::TimerCursorTimer() {
  w_.CursorX = RandomInt(w_, w_.WorldWidth - 20) + 10;
  w_.CursorY = RandomInt(w_, w_.WorldHeight - 20) + 10;
}

void TForm1::TimerPopulationTimer() { Bar("TrackBarPopulation").SetPosition(RandomInt(w_, 675) + 20); }

void TForm1::TimerRefreshTimer() { platform_.RepaintWindow(); }

void TForm1::TimerSizeTimer() { Bar("TrackBarSize").SetPosition(RandomInt(w_, 47) + 2); }

}  // namespace swarm
