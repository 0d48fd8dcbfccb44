// Finds writes into agent slots that are not live. Before a stretch of events
// the slots at and beyond Population get outline points and a scale no drawing
// produces; afterwards every field of every slot that stayed dead throughout must
// be bit for bit what it was.
#pragma once

#include <string>
#include <vector>

#include "sim/world.h"

namespace swarm::test {

// Fields that some controls write in all 1000 slots by design.
struct Allowance {
  bool hidden = false;    // the tracking controls set or clear Hidden everywhere
  bool velocity = false;  // the direction and velocity resets head or speed up every slot
};

class DeadSlotGuard {
 public:
  explicit DeadSlotGuard(World& w) : w_(w) {}
  // Poisons the slots beyond Population and remembers them.
  void Begin(Allowance allow);
  // A population the stretch passed through (a reset there may write its live slots).
  void See(int32_t population) {
    if (population > peak_) peak_ = population;
  }
  // The first field written in a slot that was never live during the stretch, or "".
  std::string End();

 private:
  World& w_;
  int32_t from_ = kDefaultSlotCount;  // first slot snapshotted
  int32_t peak_ = 0;           // highest population seen in the stretch
  Allowance allow_;
  std::vector<Agent> snapshot_;  // slots from_..kDefaultSlotCount-1 as poisoned
};

}  // namespace swarm::test
