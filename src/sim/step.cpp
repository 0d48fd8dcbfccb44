#include "sim/step.h"

#include "render/agent_drawing.h"
#include "render/redraw.h"
#include "rules/neighbour_grid.h"
#include "rules/rules.h"
#include "sim/motion.h"

namespace swarm {

void ResetPopulation(World& w, Canvas& canvas) {
  ClearBitmap(w, canvas);
  w.IterationCount = 0;
  w.EvolvedCount = 0;
  w.ObstacleClickCount = 0;
  w.MaxNeighborCount = 0;
  for (int32_t i = 0; i < w.Population; ++i) {
    Agent& ag = w.AgentTable[i];
    ag.Tag = i;
    EraseAgent(w, canvas, i);
    ag.Color = kWhite;
    ag.Hidden = 0;
    // Drawn in this order so a seed always gives the same population.
    ag.X = RandomInt(w, w.WorldWidth) - 1;
    ag.Y = RandomInt(w, w.WorldHeight) - 1;
    ag.Z = RandomInt(w, w.WorldHeight) - 1;
    ag.PrevX = ag.X;
    ag.PrevY = ag.Y;
    ag.PrevZ = ag.Z;
    ag.SpacingNow = 100.0L;
    ag.SpacingPrev = 100.0L;
    ag.DY = (RandomInt(w, 1000) - 500) * 0.002L;
    ag.DX = (RandomInt(w, 1000) - 500) * 0.002L;
    ag.DZ = (RandomInt(w, 1000) - 500) * 0.002L;
    ag.Age = 0;
    ag.Sex = RandomInt(w, 2);
    ag.Hunger = 0;
    ag.Wealth = 0;
    ag.Alive = 1;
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
    if (!w.TrailsOn) EraseAgent(w, canvas, a);
    ApplyRule(w, canvas, a);
    if (w.ObstaclesOn) BounceOffObstacles(w, a);
    MoveAgent(w, canvas, a);
  }
  EndStepScans(w);
  PresentStep(w, presenter);
  if (w.StepDelay > 0) presenter.Pause(w.StepDelay);
}

}  // namespace swarm
