// A uniform grid over the live agents that narrows the two neighbour scans
// (NearestNeighbor, GatherNeighbors) to the agents that can possibly count,
// without changing what they find or the order they add it in.
//
// The grid only lives while a step runs: the step's first scan builds it from
// the table as it then stands (rules that never scan never pay for it), and
// StepWorld drops it after the last agent, so whatever handlers, resets,
// launches or files did to the positions between steps is picked up.
// Inside the step agents move one at a time; every agent stepped since the last
// scan is placed again where it now is before a scan looks at the grid. A scan
// outside a step, for another agent than the one being stepped, or with the
// reference scan chosen, gets no candidates and the caller scans every pair.
//
// The candidates are a superset of the agents the exact 80-bit tests accept,
// chosen in double with a margin of whole pixels; the callers run the exact
// tests on them in index order. Agents whose coordinates are not finite or are
// beyond +-2^30 (where the double copy loses too much) are always candidates,
// and a scan for such an agent scans every pair.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "sim/world.h"

namespace swarm {

// The distance NearestNeighbor measures: planar, or with depth in stereo mode.
// Both scans call this one function so their 80-bit results are identical.
inline Real ScanDistance(const World& w, const Agent& me, const Agent& other) {
  const Real dx = other.X - me.X;
  const Real dy = other.Y - me.Y;
  Real d = Sqrt(dx * dx + dy * dy);
  if (w.Stereo3D) {
    const Real dz = other.Z - me.Z;
    d = Sqrt(dz * dz + d * d);
  }
  return d;
}

// StepWorld's bracket around its agent loop.
void BeginStepScans(World& w);
void EndStepScans(World& w);

// Lists a superset of the agents NearestNeighbor(self) could choose: every
// agent whose truncated distance could be the smallest one below 10000, in
// ascending index order, each once, self left out. False when the grid cannot
// answer; the caller then scans every pair. The list lives in the world's
// scratch until the next scan.
bool NearestCandidates(World& w, int32_t self, std::span<const int32_t>* found);

// Lists the agents that may be inside self's sight cube, in ascending index
// order, each once, self left out, as index * 2 plus 1 where the exact test
// must decide (0: certainly inside, well within the cube on every axis).
// False when the grid cannot answer; the caller then scans every pair.
bool GatherCandidates(World& w, int32_t self, std::span<const int32_t>* found);

}  // namespace swarm
