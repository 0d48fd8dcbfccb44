// Start-up placement, the population reset and one iteration of the simulation.
#pragma once

#include "render/canvas.h"
#include "render/presenter.h"
#include "sim/world.h"
#include "step/deferred_drawing.h"

namespace swarm {

// How this process has the world drawn, which no world holds: a run that nobody
// watches paints nothing but keeps what drawing records in the world (outlines,
// draw scales, colours, hidden flags) exactly as painting would, so the agents,
// a session or a later picture come out the same either way.
struct StepWay {
  bool Paint = true;               // false: no call reaches the canvas
  DeferredDrawing* Later = nullptr;  // without Paint: the steps' drawing is noted here, made when settled
};

// Re-initialises the live agents and the counters, clearing the bitmap and
// drawing each new agent. Does not copy the bitmap to the display.
void ResetPopulation(World& w, Canvas& canvas, StepWay way = {});

// One iteration: every live agent in index order is erased (unless trails are
// on), applies its rule, bounces off obstacles and moves; then the step is
// presented and the step's pause taken.
void StepWorld(World& w, Canvas& canvas, Presenter& presenter, StepWay way = {});

}  // namespace swarm
