#include "step/deferred_drawing.h"

#include <algorithm>
#include <vector>

#include "render/agent_drawing.h"
#include "render/null_canvas.h"

namespace swarm {

void DeferredDrawing::Note(World& w, int32_t a) {
  Agent& ag = w.AgentTable[a];
  if (ag.Hidden) return;  // DrawAgent would draw nothing and record nothing
  // Sized by SizeFor before the first step; a holder that skipped it gets its room here, once.
  if (last_.size() < static_cast<size_t>(w.SlotCount())) last_.resize(static_cast<size_t>(w.SlotCount()));
  Inputs& in = last_[a];
  in.X = ag.X;
  in.Y = ag.Y;
  in.Z = ag.Z;
  in.DX = ag.DX;
  in.DY = ag.DY;
  in.Color = ag.Color;
  in.NeighborCount = w.NeighborCount;
  in.MaxNeighborCount = w.MaxNeighborCount;
  in.ColorClock = w.ColorClock;
  in.Order = next_++;
  pending_ = true;
  // The one record the next drawings read: a tracked-out agent is drawn no more.
  if (!w.Stereo3D && w.TrackOn && ag.Tag != w.TrackedAgent) ag.Hidden = 1;
}

void DeferredDrawing::Settle(World& w) {
  if (!pending_) return;
  std::vector<int32_t> order;
  for (int32_t a = 0; a < static_cast<int32_t>(last_.size()); ++a)
    if (last_[a].Order >= 0) order.push_back(a);
  std::sort(order.begin(), order.end(), [this](int32_t a, int32_t b) { return last_[a].Order < last_[b].Order; });
  const int32_t neighbours = w.NeighborCount, most = w.MaxNeighborCount, clock = w.ColorClock;
  NullCanvas none;
  for (const int32_t a : order) {
    Agent& ag = w.AgentTable[a];
    Inputs& in = last_[a];
    const Agent now = ag;
    ag.X = in.X;
    ag.Y = in.Y;
    ag.Z = in.Z;
    ag.DX = in.DX;
    ag.DY = in.DY;
    ag.Color = in.Color;
    ag.Hidden = 0;  // it was not when it was drawn; the drawing sets it again
    w.NeighborCount = in.NeighborCount;
    w.MaxNeighborCount = in.MaxNeighborCount;
    w.ColorClock = in.ColorClock;
    DrawAgent(w, none, a);
    // The agent as it is now, with what the drawing recorded.
    ag.X = now.X;
    ag.Y = now.Y;
    ag.Z = now.Z;
    ag.DX = now.DX;
    ag.DY = now.DY;
    ag.Color = now.Color;
    in.Order = -1;
  }
  w.NeighborCount = neighbours;
  w.MaxNeighborCount = most;
  w.ColorClock = clock;
  next_ = 0;
  pending_ = false;
}

}  // namespace swarm
