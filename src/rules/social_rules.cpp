// Rules 1 to 9: reacting to neighbours, to the cursor and to an assigned agent.
#include <cmath>

#include "rules/rule_blocks.h"
#include "rules/steering.h"

namespace swarm {

void SeekAssignedTarget(World& w, int32_t a) {
  const Agent& me = w.AgentTable[a];
  if (w.Agent0FollowsCursor && a == 0) {
    SteerByOffset(w, a, w.CursorX - me.X, w.CursorY - me.Y);
  } else {
    const Agent& target = w.AgentTable[me.Target];
    SteerByOffset(w, a, target.X - me.X, target.Y - me.Y);
  }
}

namespace {

// Rule 7's second half: scale the velocity by how the gap to the next agent
// changed since this agent's last step.
void KeepSpacing(World& w, int32_t a) {
  Agent& me = w.AgentTable[a];
  const int32_t j = WrapIndex(w, a + 1);
  me.SpacingNow = DistanceBetween(w, a, j);
  // With no previous gap (two agents on the same spot last step) the ratio
  // means nothing; the agent keeps its velocity rather than taking an
  // infinite or NaN one.
  if (me.SpacingPrev != 0 && IsFinite(me.SpacingNow / me.SpacingPrev)) {
    me.DX = me.DX * me.SpacingNow / me.SpacingPrev;
    me.DY = me.DY * me.SpacingNow / me.SpacingPrev;
  }
  me.SpacingPrev = me.SpacingNow;
}

}  // namespace

void ApplySocialRule(World& w, int32_t rule, int32_t a) {
  Agent& me = w.AgentTable[a];
  switch (rule) {
    case kRuleCopyNearestVelocity: {  // copy the nearest neighbour's velocity exactly
      const Agent& n = w.AgentTable[NearestNeighbor(w, a)];
      me.DX = n.DX;
      me.DY = n.DY;
      break;
    }
    case kRuleAverageInSight:  // average the agents in sight
      GatherNeighbors(w, a);
      BlendWithOwnVelocity(w, a);
      SteerToAverage(w, a);
      break;
    case kRuleSeekCursor:
      SteerByOffset(w, a, w.CursorX - me.X, w.CursorY - me.Y);
      break;
    case kRuleFleeCursor:
      SteerByOffset(w, a, me.X - w.CursorX, me.Y - w.CursorY);
      break;
    case kRuleCopyNearestColour:  // no steering
      me.Color = w.AgentTable[NearestNeighbor(w, a)].Color;
      break;
    case kRuleSeekAssigned:
      SeekAssignedTarget(w, a);
      break;
    case kRuleSeekAssignedKeepSpacing:
      SeekAssignedTarget(w, a);
      KeepSpacing(w, a);
      break;
    case kRuleSeekNearest: {
      const Agent& n = w.AgentTable[NearestNeighbor(w, a)];
      SteerByOffset(w, a, n.X - me.X, n.Y - me.Y);
      break;
    }
    case kRuleFleeNearest: {
      const Agent& n = w.AgentTable[NearestNeighbor(w, a)];
      SteerByOffset(w, a, me.X - n.X, me.Y - n.Y);
      break;
    }
    default:
      break;
  }
}

}  // namespace swarm
