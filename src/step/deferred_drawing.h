// Drawing put off while nothing reads the picture. Drawing an agent records in the
// world what it drew (outline, draw scale, colours, the hidden flag) and only drawing
// reads those again; so a step that paints nothing notes, for each agent, what its
// drawing would have read, and the records are made from the notes when something
// asks for them. Each agent's last drawing decides what it records, and the last
// agent drawn the colours; made in that order, the world comes out as drawing every
// step would have left it.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/world.h"

namespace swarm {

class DeferredDrawing {
 public:
  // In a step, where agent a would be drawn. Nothing a step reads changes here but
  // the hidden flag, which the drawing sets at once, as DrawAgent does.
  void Note(World& w, int32_t a);
  bool Pending() const { return pending_; }
  // Makes room for a world's slots; called once, before the first step.
  void SizeFor(const World& w) { last_.assign(static_cast<size_t>(w.SlotCount()), Inputs{}); }
  // Makes what the noted drawings would have recorded, on a canvas that keeps
  // nothing, and forgets the notes. Nothing drawing reads outside the agents may
  // have changed since the notes (the settings, the population): callers settle
  // the notes before any change.
  void Settle(World& w);

 private:
  // What DrawAgent reads that a step changes.
  struct Inputs {
    Real X = 0, Y = 0, Z = 0, DX = 0, DY = 0;
    Colour Color = 0;
    int32_t NeighborCount = 0, MaxNeighborCount = 0, ColorClock = 0;
    int64_t Order = -1;  // when it was noted; -1: not noted
  };
  std::vector<Inputs> last_;  // by slot
  int64_t next_ = 0;
  bool pending_ = false;
};

}  // namespace swarm
