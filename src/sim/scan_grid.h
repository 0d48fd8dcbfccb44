// The neighbour scans' grid: the live agents sorted by cell, built at the
// start of a step and kept up to date as the step moves them. Only
// sim/neighbour_grid.cpp reads or writes it; World holds it, sized by the
// capacity when the world is made, so a step needs no allocation.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/slots.h"

namespace swarm {

struct ScanGrid {
  // Cells along each axis at most: 128 for the default table, more for larger
  // capacities so that a cell keeps holding a few agents at a fixed density.
  static constexpr int32_t SideFor(int32_t slotCount) {
    int32_t side = 128;
    while (int64_t{side} * side < slotCount) side *= 2;
    return side;
  }
  int32_t Side = 128;                // at most this many cells along each axis
  bool Active = false;               // built for the step under way
  bool Wanted = false;               // a step is under way; built by its first scan
  int32_t Count = 0;                 // live agents when built
  int32_t FreshBelow = 0;            // agents below this are placed where they now are
  double CellSize = 1;               // side of a cell in pixels
  double CellScale = 1;              // 1 / CellSize: cells are found by multiplying
  int32_t Cols = 0, Rows = 0;        // cells in use; positions beyond them go to the edge cells
  std::vector<int32_t> CellStart;    // Side * Side + 1: each cell's first entry in Sorted; the next
                                     // cell's start ends it
  struct Entry {
    double X = 0, Y = 0, Z = 0;  // position when placed, in double; X is far out once the agent left it
    int32_t Index = 0;           // the agent
  };
  // The agents cell by cell (the first Placed entries), then those that
  // changed cells during the step (MovedCount more), which every scan
  // tests, then four voided ones so scans can read whole groups of four:
  // 2 * slotCount + 4 entries.
  std::vector<Entry> Sorted;
  // The same positions in float, side by side for the sight-cube scan.
  std::vector<float> SightX, SightY, SightZ;
  std::vector<int32_t> SightIndex;  // the agent of each entry, beside the floats the sight scan reads
  int32_t Placed = 0, MovedCount = 0;
  struct Place {
    int32_t Slot = -1;  // its entry in Sorted; -1 when it is on the Loose list
    int32_t Cell = 0;   // the cell of that entry, when it is among the first Placed
  };
  std::vector<Place> Places;   // by agent index
  std::vector<int32_t> Loose;  // agents every scan tests exactly: coordinates not finite or too large
  int32_t LooseCount = 0;

  // Scratch of one scan, kept here so that a scan allocates nothing.
  std::vector<int32_t> Found;   // candidates as they are found: slotCount + 4 * (Side + 2)
  std::vector<int32_t> Seen;    // nearest scan: entries visited, 2 * slotCount + 4
  std::vector<double> Squared;  // their squared distances

  // Sizes every array for a table of this many slots; called once, when the world is made.
  void SizeFor(int32_t slotCount) {
    Side = SideFor(slotCount);
    const auto entries = static_cast<size_t>(2 * int64_t{slotCount} + 4);
    CellStart.assign(static_cast<size_t>(int64_t{Side} * Side + 1), 0);
    Sorted.assign(entries, Entry{});
    SightX.assign(entries, 0.0f);
    SightY.assign(entries, 0.0f);
    SightZ.assign(entries, 0.0f);
    SightIndex.assign(entries, 0);
    Places.assign(static_cast<size_t>(slotCount), Place{});
    Loose.assign(static_cast<size_t>(slotCount), 0);
    Found.assign(static_cast<size_t>(slotCount + 4 * (Side + 2)), 0);
    Seen.assign(entries, 0);
    Squared.assign(entries, 0.0);
  }
};

}  // namespace swarm
