#include "render/redraw.h"

#include "render/agent_drawing.h"

namespace swarm {

void ClearBitmap(World& w, Canvas& canvas) {
  canvas.SetBrush(kBlack, true);
  canvas.SetPenColor(kBlack);
  canvas.FillRect(0, 0, w.WorldWidth, w.WorldHeight);
}

void RedrawAll(World& w, Canvas& canvas, Presenter& presenter) {
  presenter.BlankDisplay();
  ClearBitmap(w, canvas);
  for (int32_t i = 0; i < w.Population; ++i) {
    EraseAgent(w, canvas, i);
    DrawAgent(w, canvas, i);
  }
  presenter.BlitDisplay();
}

void PresentStep(World& w, Presenter& presenter) {
  // A zero interval never comes from the panel; treat it as "every step" rather than divide by it.
  const int32_t interval = w.RenderInterval > 0 ? w.RenderInterval : 1;
  if (w.IterationCount % interval != 0) return;
  presenter.BlitDisplay();
  const int32_t r = w.MeasureRadius;
  if (r != 0) {
    const int32_t mid = w.WorldHeight / 2;
    presenter.DrawMeasureLine(mid + r, w.WorldWidth);
    presenter.DrawMeasureLine(mid - r, w.WorldWidth);
  }
  presenter.ShowCounters(w.IterationCount, w.EvolvedCount);
}

}  // namespace swarm
