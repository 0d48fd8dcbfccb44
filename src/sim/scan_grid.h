// The neighbour scans' grid: the live agents sorted by cell, built at the
// start of a step and kept up to date as the step moves them. Only
// sim/neighbour_grid.cpp reads or writes it; World holds it so a step needs
// no allocation.
#pragma once

#include <array>
#include <cstdint>

#include "sim/slots.h"

namespace swarm {

struct ScanGrid {
  static constexpr int kSide = 128;  // at most this many cells along each axis
  bool Active = false;               // built for the step under way
  bool Wanted = false;               // a step is under way; built by its first scan
  int32_t Count = 0;                 // live agents when built
  int32_t FreshBelow = 0;            // agents below this are placed where they now are
  double CellSize = 1;               // side of a cell in pixels
  double CellScale = 1;              // 1 / CellSize: cells are found by multiplying
  int32_t Cols = 0, Rows = 0;        // cells in use; positions beyond them go to the edge cells
  std::array<int32_t, kSide * kSide + 1> CellStart{};  // each cell's first entry in Sorted; the next cell's
                                                       // start ends it
  struct Entry {
    double X = 0, Y = 0, Z = 0;  // position when placed, in double; X is far out once the agent left it
    int32_t Index = 0;           // the agent
  };
  // The agents cell by cell (the first Placed entries), then those that
  // changed cells during the step (MovedCount more), which every scan
  // tests, then four voided ones so scans can read whole groups of four.
  static constexpr int kEntries = 2 * kSlotCount + 4;
  std::array<Entry, kEntries> Sorted{};
  // The same positions in float, side by side for the sight-cube scan.
  std::array<float, kEntries> SightX{}, SightY{}, SightZ{};
  int32_t Placed = 0, MovedCount = 0;
  struct Place {
    int32_t Slot = -1;  // its entry in Sorted; -1 when it is on the Loose list
    int32_t Cell = 0;   // the cell of that entry, when it is among the first Placed
  };
  std::array<Place, kSlotCount> Places{};  // by agent index
  std::array<int32_t, kSlotCount>
      Loose{};  // agents every scan tests exactly: coordinates not finite or too large
  int32_t LooseCount = 0;
};

}  // namespace swarm
