// Start-up placement, the population reset and one iteration of the simulation.
#pragma once

#include "render/canvas.h"
#include "render/presenter.h"
#include "sim/world.h"

namespace swarm {

// Re-initialises the live agents and the counters, clearing the bitmap and
// drawing each new agent. Does not copy the bitmap to the display.
void ResetPopulation(World& w, Canvas& canvas);

// One iteration: every live agent in index order is erased (unless trails are
// on), applies its rule, bounces off obstacles and moves; then the step is
// presented and the step's pause taken.
void StepWorld(World& w, Canvas& canvas, Presenter& presenter);

}  // namespace swarm
