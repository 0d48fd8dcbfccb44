#include "sim/neighbour_grid.h"

#include <algorithm>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace swarm {

namespace {

using Grid = ScanGrid;

// Up to here a coordinate's float copy is within 2^-5 pixels of it (and
// its double copy far closer), so the whole-pixel margins below are safe.
// Agents farther out are runaways; they are tested exactly by every scan.
constexpr Real kUsable = 1048576.0_r;  // 2^20

// Margins in pixels between the copies and the exact 80-bit tests. The
// sight-cube test on float copies is off by less than 0.13 pixels (two
// copies and one float subtraction), the distances in double by far less.
constexpr double kSightMargin = 2.0;
constexpr double kRingMargin = 3.0;
constexpr double kNearMargin = 0.5;

// Where a voided entry is placed: so far beyond any usable coordinate that
// no test on it can pass (its squared distance overflows to infinity).
constexpr double kVoided = 1e300;
constexpr float kVoidedFloat = 1e30f;

bool Usable(const Agent& ag) {
  return Abs(ag.X) < kUsable && Abs(ag.Y) < kUsable && Abs(ag.Z) < kUsable;
}

// Writes the entry for a usable agent at slot, both copies.
void Put(Grid& g, int32_t slot, const Agent& ag, int32_t i) {
  const auto k = static_cast<size_t>(slot);
  g.Sorted[k] = {static_cast<double>(ag.X), static_cast<double>(ag.Y), static_cast<double>(ag.Z), i};
  g.SightX[k] = static_cast<float>(ag.X);
  g.SightY[k] = static_cast<float>(ag.Y);
  g.SightZ[k] = static_cast<float>(ag.Z);
  g.SightIndex[k] = i;
}

void Void(Grid& g, int32_t slot) {
  g.Sorted[static_cast<size_t>(slot)].X = kVoided;
  g.SightX[static_cast<size_t>(slot)] = kVoidedFloat;
}

int32_t Column(const Grid& g, double x) {
  const double c = std::floor(x * g.CellScale);
  if (!(c >= 0)) return 0;
  return c >= g.Cols ? g.Cols - 1 : static_cast<int32_t>(c);
}

int32_t Row(const Grid& g, double y) {
  const double r = std::floor(y * g.CellScale);
  if (!(r >= 0)) return 0;
  return r >= g.Rows ? g.Rows - 1 : static_cast<int32_t>(r);
}

int32_t CellOf(const Grid& g, double x, double y) { return Row(g, y) * g.Cols + Column(g, x); }

// Agent i has moved (or was written): its entry follows it while it stays in
// its cell; otherwise the entry is voided and the agent gets a new one after
// the placed ones (or, where its coordinates are unusable, joins the Loose list).
void Replace(World& w, int32_t i) {
  Grid& g = w.Grid;
  const Agent& ag = w.AgentTable[i];
  Grid::Place& p = g.Places[i];
  if (p.Slot == -1) return;  // loose: tested exactly by every scan
  const bool usable = Usable(ag);
  if (usable &&
      (p.Slot >= g.Placed || CellOf(g, static_cast<double>(ag.X), static_cast<double>(ag.Y)) == p.Cell)) {
    Put(g, p.Slot, ag, i);
    return;
  }
  Void(g, p.Slot);
  if (usable) {
    p.Slot = g.Placed + g.MovedCount++;
    Put(g, p.Slot, ag, i);
    for (int32_t k = 1; k <= 4; ++k) Void(g, p.Slot + k);
  } else {
    p.Slot = -1;
    g.Loose[static_cast<size_t>(g.LooseCount++)] = i;
  }
}

void Build(World& w);

// The grid may answer for self only inside a step, for the agent being
// stepped; the agents stepped since the last scan are placed again first.
bool Ready(World& w, int32_t self) {
  Grid& g = w.Grid;
  if (!g.Active && g.Wanted && !w.BruteForceScan && self == w.CurrentAgent) {
    // The step's first scan: built from the table as it stands, where the
    // agents before self have already moved.
    Build(w);
    g.FreshBelow = std::clamp(self, 0, g.Count);
  }
  if (!g.Active || w.BruteForceScan || self != w.CurrentAgent || self < 0 || self >= g.Count ||
      LiveCount(w) != g.Count)
    return false;
  // Agents before self have already moved in this step.
  for (; g.FreshBelow < self; ++g.FreshBelow) Replace(w, g.FreshBelow);
  return Usable(w.AgentTable[self]);
}

// Puts values[0..n) in ascending order and keeps one of each agent (value >> 1),
// the one with the low bit set where there are both, leaving self out; returns
// the count kept. Only a few dozen values at a usual density: the cost per agent
// does not grow with the population.
int32_t SortUnique(int32_t* values, int32_t n, int32_t self) {
  std::sort(values, values + n);
  int32_t kept = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t v = values[k];
    if ((v >> 1) == self) continue;
    if (kept > 0 && (values[kept - 1] >> 1) == (v >> 1)) {
      values[kept - 1] = v;  // the later one of a pair has the low bit set, if either has
      continue;
    }
    values[kept++] = v;
  }
  return kept;
}

// Sorts the live agents into cells as they stand now.
void Build(World& w) {
  Grid& g = w.Grid;
  // Cells of about a quarter of the sight radius keep both the sight cube and
  // the usual nearest-neighbour rings to a few dozen cells.
  double size = std::max(32.0, w.SightRadius / 4.0);
  size = std::max(
      {size, w.WorldWidth / static_cast<double>(g.Side), w.WorldHeight / static_cast<double>(g.Side)});
  if (!(size < 1e9)) size = 1e9;
  g.CellSize = size;
  g.CellScale = 1 / size;
  g.Cols = std::clamp(static_cast<int32_t>(std::ceil(w.WorldWidth / size)), 1, g.Side);
  g.Rows = std::clamp(static_cast<int32_t>(std::ceil(w.WorldHeight / size)), 1, g.Side);
  const int32_t cells = g.Cols * g.Rows;
  g.Count = LiveCount(w);
  g.LooseCount = 0;
  g.MovedCount = 0;
  // A counting sort by cell; within a cell the agents stay in index order.
  std::fill_n(g.CellStart.begin(), cells + 1, 0);
  for (int32_t i = 0; i < g.Count; ++i) {
    const Agent& ag = w.AgentTable[i];
    Grid::Place& p = g.Places[i];
    if (!Usable(ag)) {
      p.Slot = -1;
      g.Loose[static_cast<size_t>(g.LooseCount++)] = i;
      continue;
    }
    p.Cell = CellOf(g, static_cast<double>(ag.X), static_cast<double>(ag.Y));
    ++g.CellStart[static_cast<size_t>(p.Cell) + 1];
  }
  for (int32_t cell = 0; cell < cells; ++cell) g.CellStart[cell + 1] += g.CellStart[cell];
  // CellStart[cell] counts up while filling and ends at the next cell's start; shifted back after.
  for (int32_t i = 0; i < g.Count; ++i) {
    const Agent& ag = w.AgentTable[i];
    if (!Usable(ag)) continue;
    Grid::Place& p = g.Places[i];
    p.Slot = g.CellStart[static_cast<size_t>(p.Cell)]++;
    Put(g, p.Slot, ag, i);
  }
  for (int32_t cell = cells; cell > 0; --cell) g.CellStart[cell] = g.CellStart[cell - 1];
  g.CellStart[0] = 0;
  g.Placed = g.CellStart[static_cast<size_t>(cells)];
  for (int32_t k = 0; k < 4; ++k) Void(g, g.Placed + k);
  g.FreshBelow = 0;
  g.Active = true;
}

}  // namespace

// The grid is built by the step's first scan, so rules that never scan never pay for it.
void BeginStepScans(World& w) {
  w.Grid.Active = false;
  w.Grid.Wanted = !w.BruteForceScan;
}

void EndStepScans(World& w) {
  w.Grid.Active = false;
  w.Grid.Wanted = false;
}

bool NearestCandidates(World& w, int32_t self, std::span<const int32_t>* found) {
  if (!Ready(w, self)) return false;
  Grid& g = w.Grid;
  int32_t* out = g.Found.data();
  int32_t outCount = 0;
  const Agent& me = w.AgentTable[self];
  const double x = static_cast<double>(me.X), y = static_cast<double>(me.Y), z = static_cast<double>(me.Z);
  const bool depth = w.Stereo3D;
  // The smallest distance seen so far, from the double copies (exact for the
  // agents without them); infinite while there is none.
  double least = HUGE_VAL;
  for (int32_t k = 0; k < g.LooseCount; ++k) {
    const int32_t i = g.Loose[static_cast<size_t>(k)];
    if (i == self) continue;
    const Real d = ScanDistance(w, me, w.AgentTable[i]);
    if (10000 > d) {
      out[outCount++] = 2 * i;
      least = std::min(least, static_cast<double>(d));
    }
  }

  // Every entry of the rings searched, with its squared distance in double.
  // An agent that changed cells has two: its voided one and its new one.
  int32_t* seen = g.Seen.data();
  double* squared = g.Squared.data();
  int32_t count = 0;
  double leastSquared = HUGE_VAL;
  auto visitEntries = [&](const Grid::Entry* from, const Grid::Entry* to) {
    for (const Grid::Entry* entry = from; entry < to; ++entry) {
      const double dx = entry->X - x, dy = entry->Y - y, dz = depth ? entry->Z - z : 0.0;
      const double d2 = dx * dx + dy * dy + dz * dz;  // infinite for a voided entry: never passes
      seen[count] = entry->Index;
      squared[count] = d2;
      ++count;
      if (entry->Index != self && d2 < leastSquared) leastSquared = d2;
    }
  };
  // The agents that changed cells first, as if they were in the nearest ring.
  visitEntries(g.Sorted.data() + g.Placed, g.Sorted.data() + g.Placed + g.MovedCount);
  const int32_t cx = Column(g, x), cy = Row(g, y);
  const int32_t reach = std::max({cx, g.Cols - 1 - cx, cy, g.Rows - 1 - cy});
  for (int32_t k = 0; k <= reach; ++k) {
    // Every agent in ring k or beyond is more than (k - 1) cells away in x or
    // y; once that is well over the least distance plus one, none of them can
    // have its whole-number part, nor anything under 10000.
    const double bound = std::min(std::min(least, std::sqrt(leastSquared)), 10000.0);
    if (k >= 1 && (k - 1) * g.CellSize >= bound + kRingMargin) break;
    const int32_t r0 = std::max(cy - k, 0), r1 = std::min(cy + k, g.Rows - 1);
    const int32_t c0 = std::max(cx - k, 0), c1 = std::min(cx + k, g.Cols - 1);
    // The ring's cells, a run of whole rows' worth at its top and bottom and
    // single cells on its sides; each run is one stretch of Sorted.
    auto visit = [&](int32_t row, int32_t from, int32_t to) {
      const Grid::Entry* base = g.Sorted.data();
      visitEntries(base + g.CellStart[static_cast<size_t>(row * g.Cols + from)],
                   base + g.CellStart[static_cast<size_t>(row * g.Cols + to + 1)]);
    };
    for (int32_t row = r0; row <= r1; ++row) {
      if (row == cy - k || row == cy + k) {
        visit(row, c0, c1);
      } else {
        if (cx - k >= 0) visit(row, cx - k, cx - k);
        if (k > 0 && cx + k < g.Cols) visit(row, cx + k, cx + k);
      }
    }
  }
  // The chosen agent's whole-number part is at most the least distance, so
  // only agents closer than that plus one can hold it.
  const double limit = std::min(std::min(least, std::sqrt(leastSquared)), 10000.0) + 1 + kNearMargin;
  const double limitSquared = limit * limit;
  // Without branches: whether an entry passes is close to a coin toss.
  for (int32_t k = 0; k < count; ++k) {
    out[outCount] = 2 * seen[k];
    outCount += static_cast<int32_t>(squared[k] < limitSquared);
  }
  outCount = SortUnique(out, outCount, self);
  // The list holds indices, not index * 2.
  for (int32_t k = 0; k < outCount; ++k) out[k] >>= 1;
  *found = std::span<const int32_t>(out, static_cast<size_t>(outCount));
  return true;
}

bool GatherCandidates(World& w, int32_t self, std::span<const int32_t>* out) {
  // Float copies carry the test only while the cube's side is a whole number of pixels in float.
  if (w.SightRadius < 1 || w.SightRadius > (1 << 20)) return false;
  if (!Ready(w, self)) return false;
  Grid& g = w.Grid;
  const Agent& me = w.AgentTable[self];
  const float x = static_cast<float>(me.X), y = static_cast<float>(me.Y), z = static_cast<float>(me.Z);
  const auto outer = static_cast<float>(w.SightRadius + kSightMargin);
  const auto inner = static_cast<float>(w.SightRadius - kSightMargin);
  const int32_t c0 = Column(g, x - outer), c1 = Column(g, x + outer);
  const int32_t r0 = Row(g, y - outer), r1 = Row(g, y + outer);
  // Every agent near enough goes on a list, marked when it is certainly
  // inside; the farthest of the three axes decides, and a voided entry is far on x.
  constexpr int32_t kSure = 1 << 30;
  // Stretches are read in whole groups of four, so up to three entries
  // beyond each one are tested too (some twice; harmless, as all of them
  // are tested alike), and every entry is written at the end of the list
  // before it is known to pass.
  int32_t* found = g.Found.data();
  int32_t n = 0;
#if defined(__SSE2__)
  const __m128 px = _mm_set1_ps(x), py = _mm_set1_ps(y), pz = _mm_set1_ps(z);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 outers = _mm_set1_ps(outer), inners = _mm_set1_ps(inner);
#endif
  auto scan = [&](int32_t from, int32_t to) {
    int32_t e = from;
#if defined(__SSE2__)
    // Four entries at a time, the last group running past the stretch into
    // the next agents or the voided entries; the same tests as the loop below.
    for (; e < to; e += 4) {
      const __m128 ax =
          _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(&g.SightX[static_cast<size_t>(e)]), px), magnitude);
      const __m128 ay =
          _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(&g.SightY[static_cast<size_t>(e)]), py), magnitude);
      const __m128 az =
          _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(&g.SightZ[static_cast<size_t>(e)]), pz), magnitude);
      const __m128 far = _mm_max_ps(_mm_max_ps(ax, ay), az);
      const int near = _mm_movemask_ps(_mm_cmplt_ps(far, outers));
      const int in = _mm_movemask_ps(_mm_cmplt_ps(far, inners));
      // Without branches: whether an agent passes is close to a coin toss.
      for (int k = 0; k < 4; ++k) {
        found[n] = g.SightIndex[static_cast<size_t>(e + k)] | ((in >> k) & 1) * kSure;
        n += (near >> k) & 1;
      }
    }
#endif
    for (; e < to; ++e) {
      const auto k = static_cast<size_t>(e);
      const float far = std::max(std::max(std::fabs(g.SightX[k] - x), std::fabs(g.SightY[k] - y)),
                                 std::fabs(g.SightZ[k] - z));
      if (far < outer) found[n++] = g.SightIndex[k] | static_cast<int32_t>(far < inner) * kSure;
    }
  };
  scan(g.Placed, g.Placed + g.MovedCount);
  // The cells c0..c1 of a row are one stretch of Sorted.
  for (int32_t row = r0; row <= r1; ++row)
    scan(g.CellStart[static_cast<size_t>(row * g.Cols + c0)],
         g.CellStart[static_cast<size_t>(row * g.Cols + c1 + 1)]);
  // As index * 2, plus 1 where the exact test decides; the loose agents always.
  for (int32_t k = 0; k < n; ++k) {
    const int32_t v = found[k];
    found[k] = 2 * (v & (kSure - 1)) + static_cast<int32_t>((v & kSure) == 0);
  }
  for (int32_t k = 0; k < g.LooseCount; ++k) found[n++] = 2 * g.Loose[static_cast<size_t>(k)] + 1;
  n = SortUnique(found, n, self);
  *out = std::span<const int32_t>(found, static_cast<size_t>(n));
  return true;
}

}  // namespace swarm
