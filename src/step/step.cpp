#include "step/step.h"

#include "render/agent_drawing.h"
#include "render/bodies_drawing.h"
#include "render/redraw.h"
#include "rules/rules.h"
#include "sim/kinematics.h"
#include "sim/motion.h"
#include "sim/neighbour_grid.h"

namespace swarm {

void ResetPopulation(World& w, Canvas& canvas) {
  ClearBitmap(w, canvas);
  ResetCounters(w);
  for (int32_t i = 0; i < w.Population; ++i) {
    Agent& ag = w.AgentTable[i];
    ag.Tag = i;
    EraseAgent(w, canvas, i);
    PlaceAgent(w, i);
    DrawAgent(w, canvas, i);
  }
}

void StepWorld(World& w, Canvas& canvas, Presenter& presenter) {
  // The counters wrap like the 32-bit integers they are instead of overflowing.
  w.IterationCount = static_cast<int32_t>(static_cast<uint32_t>(w.IterationCount) + 1u);
  w.ColorClock = static_cast<int32_t>(static_cast<uint32_t>(w.ColorClock) + 1u);
  w.MaxNeighborCount = 0;
  canvas.SetPenWidth(w.PenWidth);
  // The neighbour scans' grid lives for the agent loop only: it is built from
  // the table as it stands now and follows each agent as it moves.
  BeginStepScans(w);
  // The bound is read before every agent: a rule never changes it, but the
  // table has only so many slots, so it is also held to them.
  for (w.CurrentAgent = 0; w.CurrentAgent < w.Population && w.CurrentAgent < kSlotCount; ++w.CurrentAgent) {
    const int32_t a = w.CurrentAgent;
    // The count left by the previous agent's rule (for agent 0, by the last rule before this step).
    if (w.NeighborCount > w.MaxNeighborCount) w.MaxNeighborCount = w.NeighborCount;
    // Erase, rule, the rule's bodies drawn, obstacles, move, draw from the
    // remembered position, then remember the new one: every pixel depends on this order.
    if (!w.TrailsOn) EraseAgent(w, canvas, a);
    ApplyRule(w, a);
    DrawRuleBodies(w, canvas);
    if (w.ObstaclesOn) BounceOffObstacles(w, a);
    MoveAgent(w, a);
    DrawAgent(w, canvas, a);
    CommitMove(w, a);
  }
  EndStepScans(w);
  PresentStep(w, presenter);
  if (w.StepDelay > 0) presenter.Pause(w.StepDelay);
}

}  // namespace swarm
