#include "step/step.h"

#include <type_traits>

#include "render/agent_drawing.h"
#include "render/bodies_drawing.h"
#include "render/coalescing_canvas.h"
#include "render/null_canvas.h"
#include "render/redraw.h"
#include "rules/rules.h"
#include "sim/kinematics.h"
#include "sim/motion.h"
#include "sim/neighbour_grid.h"

namespace swarm {

void ResetPopulation(World& w, Canvas& canvas, StepWay way) {
  // What the drawings before recorded is made first: these draw over it.
  if (way.Later) way.Later->Settle(w);
  NullCanvas none;
  Canvas& paint = way.Paint ? canvas : none;
  ClearBitmap(w, paint);
  ResetCounters(w);
  for (int32_t i = 0; i < w.Population; ++i) {
    Agent& ag = w.AgentTable[i];
    ag.Tag = i;
    EraseAgent(w, paint, i);
    PlaceAgent(w, i);
    DrawAgent(w, paint, i);
  }
}

namespace {

// The agent loop; Paint is the canvas the agents and bodies go to. Without
// draw only the agents' drawing runs, for what it records in the world (erasing
// and the bodies record nothing): noted in later when given, else on paint.
template <typename Paint>
void StepAgents(World& w, Paint& paint, bool draw, DeferredDrawing* later) {
  // What the bodies were last drawn from: the same again makes the same calls,
  // which the coalescing canvas is then handed without making them.
  [[maybe_unused]] RuleBodiesInputs lastBodies;
  [[maybe_unused]] bool bodiesDrawn = false;
  // The bound is read before every agent: a rule never changes it, but the
  // table has only so many slots, so it is also held to them.
  for (w.CurrentAgent = 0; w.CurrentAgent < w.Population && w.CurrentAgent < w.SlotCount();
       ++w.CurrentAgent) {
    const int32_t a = w.CurrentAgent;
    // The count left by the previous agent's rule (for agent 0, by the last rule before this step).
    if (w.NeighborCount > w.MaxNeighborCount) w.MaxNeighborCount = w.NeighborCount;
    // Erase, rule, the rule's bodies drawn, obstacles, move, draw from the
    // remembered position, then remember the new one: every pixel depends on this order.
    if (draw && !w.TrailsOn) EraseAgent(w, paint, a);
    ApplyRule(w, a);
    if (draw) {
      if constexpr (std::is_same_v<Paint, CoalescingCanvas>) {
        const RuleBodiesInputs bodies = BodiesInputsOf(w);
        if (!bodiesDrawn || !(bodies == lastBodies) || !paint.RepeatGroup()) {
          paint.BeginGroup();
          DrawRuleBodies(w, paint);
          paint.EndGroup();
          lastBodies = bodies;
          bodiesDrawn = true;
        }
      } else {
        DrawRuleBodies(w, paint);
      }
    }
    if (w.ObstaclesOn) BounceOffObstacles(w, a);
    MoveAgent(w, a);
    if (later) {
      later->Note(w, a);
    } else {
      DrawAgent(w, paint, a);
    }
    CommitMove(w, a);
  }
}

}  // namespace

void StepWorld(World& w, Canvas& canvas, Presenter& presenter, StepWay way) {
  // The counters wrap like the 32-bit integers they are instead of overflowing.
  w.IterationCount = static_cast<int32_t>(static_cast<uint32_t>(w.IterationCount) + 1u);
  w.ColorClock = static_cast<int32_t>(static_cast<uint32_t>(w.ColorClock) + 1u);
  w.MaxNeighborCount = 0;
  canvas.SetPenWidth(w.PenWidth);
  // The neighbour scans' grid lives for the agent loop only: the first scan
  // builds it from the table as it then stands, and it follows each agent as it moves.
  BeginStepScans(w);
  if (!way.Paint) {
    NullCanvas none;
    StepAgents(w, none, false, way.Later);
  } else if (!w.BruteForceScan && HasRuleBodies(w)) {
    // The suns and planets mostly land where they were painted in the agent's
    // turn before: only the paints the picture can show reach the canvas.
    CoalescingCanvas paint(canvas);
    StepAgents(w, paint, true, nullptr);
    paint.Finish();
  } else {
    StepAgents(w, canvas, true, nullptr);
  }
  EndStepScans(w);
  PresentStep(w, presenter);
  if (w.StepDelay > 0) presenter.Pause(w.StepDelay);
}

}  // namespace swarm
