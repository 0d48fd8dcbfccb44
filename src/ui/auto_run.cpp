// Placeholder handlers until this family is built.
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

void TForm1::ConnectAutoRunHandlers() {}
void TForm1::RadioGroupAutoClick() {}
void TForm1::TimerColorTimer() {}
void TForm1::TimerRulesTimer() {}
void TForm1::TimerRadiusTimer() {}
void TForm1::TimerIndependenceTimer() {}
void TForm1::TimerVarianceTimer() {}
void TForm1::TimerResetTimer() {}
void TForm1::TimerTrailsTimer() {}
void TForm1::TimerCursorTimer() {}
void TForm1::TimerPopulationTimer() {}
void TForm1::TimerRefreshTimer() {}
void TForm1::TimerSizeTimer() {}

}  // namespace swarm
