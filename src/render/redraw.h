// The full redraw and the presentation at the end of a step.
#pragma once

#include "render/canvas.h"
#include "render/presenter.h"
#include "sim/world.h"

namespace swarm {

// Clears the bitmap to black over the whole world rectangle.
void ClearBitmap(World& w, Canvas& canvas);

// Blanks the display, clears the bitmap, erases and draws every live agent, then copies the bitmap.
void RedrawAll(World& w, Canvas& canvas, Presenter& presenter);

// Every RenderInterval counts: copy the bitmap, draw the measure lines and show the counters.
void PresentStep(World& w, Presenter& presenter);

}  // namespace swarm
