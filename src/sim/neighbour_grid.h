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

#include <array>
#include <cmath>
#include <cstdint>

#include "sim/world.h"

namespace swarm {

// One bit per agent slot, set for the agents a scan must test exactly.
struct CandidateSet {
  std::array<uint64_t, (kSlotCount + 63) / 64> Bits{};
};

// Calls f(i) for every agent set in c, in ascending index order.
template <typename F>
void ForEachCandidate(const CandidateSet& c, F&& f) {
  for (size_t word = 0; word < c.Bits.size(); ++word) {
    uint64_t bits = c.Bits[word];
    while (bits != 0) {
      f(static_cast<int32_t>(word * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
      bits &= bits - 1;
    }
  }
}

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

// Fills c with a superset of the agents NearestNeighbor(self) could choose:
// every agent whose truncated distance could be the smallest one below 10000.
// False when the grid cannot answer; the caller then scans every pair.
bool NearestCandidates(World& w, int32_t self, CandidateSet& c);

// Sorts the agents that may be inside self's sight cube: those certainly
// inside (well within it on every axis) into sure, those the exact test must
// decide into edge; nobody in both. False when the grid cannot answer; the
// caller then scans every pair.
bool GatherCandidates(World& w, int32_t self, CandidateSet& sure, CandidateSet& edge);

}  // namespace swarm
