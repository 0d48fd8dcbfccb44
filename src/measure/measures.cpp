/*
 * Computes the flock's order parameters from a World without changing it. Measure copies the live
 * agents whose position and velocity are finite into pos_ and vel_, wrapped into one turn of each
 * wrapping axis, and records their world indices in agent_. From these it derives speed,
 * polarization, the centre and milling, finds nearest neighbours with a k-d tree held in nodes_
 * and order_, and counts groups with a union-find over candidate pairs taken from grid_.
 * MeasureSight then rebuilds grid_ over the agents' own X and Y and runs a second union-find for
 * the sight measures. Delta, Distance2 and the grid read dims_, period_ and radius2_, so Measure
 * must set these first.
 */
#include "measure/measures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "num/real_math.h"
#include "num/real_ops.h"

namespace swarm {

// NaN fails both comparisons and is the one value for which d != d holds, so it gets its own
// wording. A value such as 0 or 2e9 reads as out of range, and an in-range d gives the empty
// string.
std::string GroupDistanceProblem(double d) {
  if (d >= kMinGroupDistance && d <= kMaxGroupDistance) return {};
  return "needs a distance in pixels from 0.001 to 1e9 (" + std::string(d != d ? "not a number" : "out of range") + ")";
}

// Entry i describes the value MeasureValue returns for i, so this order and that switch must
// change together; kMeasureCount fixes the length.
const std::array<MeasureInfo, kMeasureCount> kMeasureInfo{{
    {"polarization", "Polarization", "length of the mean unit heading of the agents"},
    {"milling", "Milling",
     "length of the mean of (unit offset from the centre) x (unit heading); the centre is the circular mean "
     "where "
     "space wraps"},
    {"nearest_mean", "Mean nearest distance",
     "mean distance to the nearest other agent, the shortest way round where space wraps"},
    {"nearest_min", "Least nearest distance",
     "least distance between two agents, as nearest_mean measures it"},
    {"groups", "Groups",
     "connected components of agents linked when closer than the group distance (the sight radius unless "
     "--group-distance) in a circle (a sphere with stereo) that wraps where space wraps"},
    {"largest_group_share", "Largest group share", "agents in the largest of those groups / agents measured"},
    {"speed_mean", "Mean speed", "mean speed, pixels per step"},
    {"speed_spread", "Speed spread",
     "standard deviation of the speed, divided by N (not N - 1), pixels per step"},
    {"sight_groups", "Sight groups",
     "connected components of agents linked when in each other's sight as the rules see it: strictly closer "
     "than "
     "the sight radius on X, Y and Z alike, straight across in every space"},
    {"sight_largest_share", "Largest sight group share",
     "agents in the largest sight group / agents measured"},
    {"neighbours_mean", "Mean neighbours in sight", "mean count of the other agents in an agent's sight"},
    {"local_alignment", "Local alignment",
     "mean over agents of the cosine between its velocity and the mean velocity of the agents in its sight "
     "(agents seeing none, or no net motion, left out)"},
}};

// Any i outside 0..11 gives NaN rather than failing; Groups and SightGroups are converted from
// int32_t.
double MeasureValue(const Measures& m, int i) {
  switch (i) {
    case 0:
      return m.Polarization;
    case 1:
      return m.Milling;
    case 2:
      return m.NearestMean;
    case 3:
      return m.NearestMin;
    case 4:
      return m.Groups;
    case 5:
      return m.LargestGroupShare;
    case 6:
      return m.SpeedMean;
    case 7:
      return m.SpeedSpread;
    case 8:
      return m.SightGroups;
    case 9:
      return m.SightLargestShare;
    case 10:
      return m.NeighboursMean;
    case 11:
      return m.LocalAlignment;
    default:
      return std::numeric_limits<double>::quiet_NaN();
  }
}

namespace {

// Tree nodes holding at most this many points stay leaves, and Nearest scans their points
// directly.
constexpr int kLeafSize = 8;
// One full turn in radians; it maps a wrapping axis onto a circle for the circular mean.
constexpr double kTwoPi = 2 * std::numbers::pi;

// True only when all three components are finite; Measure uses it to leave out agents with a NaN
// or infinite position or velocity.
bool Finite(const std::array<double, 3>& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Euclidean length over all three components; in 2D the Z component is stored as 0, so it adds
// nothing.
double Length(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Example: with period 100, a = 95 and b = 5 give d = 90 and min(90, 10) = 10. On an open axis
// (period 0) the plain difference is kept.
double Measurer::Delta(int axis, double a, double b) const {
  const double d = std::fabs(a - b);
  const double p = period_[axis];
  // Positions on a wrapping axis are kept in 0..p, so one turn is enough.
  return p > 0 ? std::min(d, p - d) : d;
}

// Squared distance between measured agents i and j over the first dims_ axes, each taken the
// shortest way round. Working in squares avoids a square root in the comparisons made by Nearest
// and LinkGroups.
double Measurer::Distance2(int32_t i, int32_t j) const {
  double s = 0;
  for (int a = 0; a < dims_; ++a) {
    const double d = Delta(a, pos_[i][a], pos_[j][a]);
    s += d * d;
  }
  return s;
}

// Lower bound on the squared distance from q to any point in node n's box, used by Nearest to skip
// subtrees. An axis on which q lies inside the box adds nothing.
double Measurer::BoxMin2(const Node& n, const std::array<double, 3>& q) const {
  double s = 0;
  for (int a = 0; a < dims_; ++a) {
    if (q[a] >= n.Lo[a] && q[a] <= n.Hi[a]) continue;
    // Outside the interval the nearest of its points is an end, whichever way round.
    const double d = std::min(Delta(a, q[a], n.Lo[a]), Delta(a, q[a], n.Hi[a]));
    s += d * d;
  }
  return s;
}

// Builds the k-d tree over order_[begin..end) and returns the node's index; the root is built
// first and so is index 0. The slot is reserved before recursing and filled at the end, because
// the recursive emplace_back calls may reallocate nodes_; the node is therefore assembled in the
// local n. Splits fall at the median of the widest axis: 20 points give children of 10 and 10,
// then leaves of 5 and 5.
int32_t Measurer::Build(int32_t begin, int32_t end) {
  const auto index = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  Node n;
  n.Begin = begin;
  n.End = end;
  n.Lo.fill(std::numeric_limits<double>::infinity());
  n.Hi.fill(-std::numeric_limits<double>::infinity());
  // The box spans all three axes; every point has Z 0 in 2D, so the box is flat on Z there.
  for (int32_t k = begin; k < end; ++k) {
    for (int a = 0; a < 3; ++a) {
      n.Lo[a] = std::min(n.Lo[a], pos_[order_[k]][a]);
      n.Hi[a] = std::max(n.Hi[a], pos_[order_[k]][a]);
    }
  }
  int widest = 0;
  double widestExtent = -1;
  for (int a = 0; a < dims_; ++a) {
    const double extent = n.Hi[a] - n.Lo[a];
    if (extent > widestExtent) {
      widestExtent = extent;
      widest = a;
    }
  }
  // A node whose points all coincide has a widest extent of 0 and stays one leaf, however many
  // points it holds.
  if (end - begin > kLeafSize && widestExtent > 0) {
    const int32_t mid = begin + (end - begin) / 2;
    // nth_element only puts the median in place and partitions around it, which is enough for the
    // two children to cover the two halves of order_.
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [&](int32_t x, int32_t y) { return pos_[x][widest] < pos_[y][widest]; });
    n.Left = Build(begin, mid);
    n.Right = Build(mid, end);
  }
  nodes_[index] = n;
  return index;
}

// Branch-and-bound search for agent i's nearest other agent, shrinking best2 in place. nodeMin2 is
// the parent's lower bound for this node, and 0 at the root; a node that cannot beat best2 is
// skipped.
void Measurer::Nearest(int32_t node, int32_t i, double& best2, double nodeMin2) const {
  const Node& n = nodes_[node];
  if (nodeMin2 >= best2) return;
  if (n.Left < 0) {
    for (int32_t k = n.Begin; k < n.End; ++k) {
      const int32_t j = order_[k];
      if (j != i) best2 = std::min(best2, Distance2(i, j));
      if (best2 == 0) break;  // agents on one spot: nothing is nearer
    }
    return;
  }
  // The child whose box is nearer is searched first, so best2 shrinks early and the check on entry
  // more often cuts off the farther child.
  int32_t first = n.Left, second = n.Right;
  double firstMin2 = BoxMin2(nodes_[first], pos_[i]), secondMin2 = BoxMin2(nodes_[second], pos_[i]);
  if (secondMin2 < firstMin2) {
    std::swap(first, second);
    std::swap(firstMin2, secondMin2);
  }
  Nearest(first, i, best2, firstMin2);
  Nearest(second, i, best2, secondMin2);
}

// Path halving: each step points i at its grandparent, which shortens later searches.
int32_t Measurer::Find(int32_t i) {
  while (parent_[i] != i) {
    parent_[i] = parent_[parent_[i]];
    i = parent_[i];
  }
  return i;
}

// Union by size: the smaller tree hangs under the larger root. groups_ drops by one for each real
// merge, so after linking it equals the number of components.
void Measurer::Unite(int32_t a, int32_t b) {
  a = Find(a);
  b = Find(b);
  if (a == b) return;
  if (size_[a] < size_[b]) std::swap(a, b);
  parent_[b] = a;
  size_[a] += size_[b];
  --groups_;
}

// Example with Lo 0, Width 10 and Count 5: v = 37 gives cell 3, v = -2 gives 0 and v = 60 gives 4.
// A NaN also fails c > 0 and lands in cell 0.
int32_t Measurer::Grid::Axis::CellOf(double v) const {
  const double c = std::floor((v - Lo) / Width);
  if (!(c > 0)) return 0;
  return c >= Count ? Count - 1 : static_cast<int32_t>(c);
}

// Example: a wrapping axis of 5 cells gives {4, 0, 1} for cell 0. An open axis gives {0, 1} for
// cell 0 and {3, 4} for cell 4.
int Measurer::Grid::Axis::Near(int32_t c, std::array<int32_t, 3>& out) const {
  if (Wraps && Count >= 3) {
    out = {c == 0 ? Count - 1 : c - 1, c, c + 1 == Count ? 0 : c + 1};
    return 3;
  }
  if (Wraps) {  // one or two cells round the turn: each is next to the other
    for (int32_t k = 0; k < Count; ++k) out[k] = k;
    return Count;
  }
  int k = 0;
  for (int32_t d = std::max(0, c - 1); d <= std::min(Count - 1, c + 1); ++d) out[k++] = d;
  return k;
}

void Measurer::Grid::Build(const std::vector<std::array<double, 3>>& points, int dims, double width,
                           const std::array<double, 3>& period) {
  const auto n = static_cast<int32_t>(points.size());
  std::array<double, 3> count{1, 1, 1}, extent{}, least{};
  for (int a = 0; a < 3; ++a) {
    Axes[a] = Axis{};
    if (a >= dims || n == 0) continue;
    double lo = 0, hi = period[a];
    // An open axis takes the points' own range, and a wrapping axis takes 0..period.
    if (!(period[a] > 0)) {
      lo = hi = points[0][a];
      for (const auto& p : points) {
        lo = std::min(lo, p[a]);
        hi = std::max(hi, p[a]);
      }
    }
    extent[a] = hi - lo;
    if (!std::isfinite(extent[a])) continue;  // one cell holds all
    Axes[a].Lo = lo;
    Axes[a].Wraps = period[a] > 0;
    // A hair wider than the link distance, so that rounding in placing two linked
    // points never puts them two cells apart.
    least[a] = width * (1 + 1e-9) + 1e-12 * std::max({extent[a], std::fabs(lo), std::fabs(hi)});
    // Whole cells of that width in a turn; on an open axis, enough to hold the extent.
    count[a] = Axes[a].Wraps ? std::floor(extent[a] / least[a]) : std::floor(extent[a] / least[a]) + 1;
    // The clamp keeps each count between 1 and 2^30, so a huge extent over a tiny width cannot
    // exceed what int32_t holds.
    count[a] = std::clamp(count[a], 1.0, 1073741824.0);
  }
  // About two cells a point at most: where the points are sparse the cells grow wider.
  const double budget = 2.0 * n + 16;
  // Halves the largest count until the product fits. With 100 points the budget is 216: counts of
  // 40 x 30 x 1 become 20 x 30, then 20 x 15, then 10 x 15 = 150. Rounding up keeps every count at
  // least 1.
  while (count[0] * count[1] * count[2] > budget) {
    const int a = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
    count[a] = std::ceil(count[a] / 2);
  }
  for (int a = 0; a < 3; ++a) {
    Axis& ax = Axes[a];
    // An open axis of one cell keeps the default Axis, whose CellOf always returns 0. On a
    // wrapping axis the width divides the period exactly; since the count never exceeds extent /
    // least, the width is not below least unless a single cell already covers the whole turn.
    if (count[a] == 1 && !ax.Wraps) continue;
    ax.Count = static_cast<int32_t>(count[a]);
    ax.Width = ax.Wraps ? extent[a] / count[a] : std::max(least[a], extent[a] / count[a]);
  }
  // A cell's index is (x * Count_y + y) * Count_z + z.
  const int32_t cells = Axes[0].Count * Axes[1].Count * Axes[2].Count;
  Cell.resize(n);
  Start.assign(static_cast<size_t>(cells) + 1, 0);
  // A counting sort. Start[c + 1] first counts the points of cell c, the prefix sums turn counts
  // into starts, and placing each point advances its cell's Start. Points within a cell stay in
  // increasing index order.
  for (int32_t i = 0; i < n; ++i) {
    const auto& p = points[i];
    Cell[i] =
        (Axes[0].CellOf(p[0]) * Axes[1].Count + Axes[1].CellOf(p[1])) * Axes[2].Count + Axes[2].CellOf(p[2]);
    ++Start[Cell[i] + 1];
  }
  for (int32_t c = 0; c < cells; ++c) Start[c + 1] += Start[c];
  Members.resize(n);
  for (int32_t i = 0; i < n; ++i) Members[Start[Cell[i]]++] = i;
  // After placing, each Start[c] holds the old Start[c + 1]; shifting them one place right
  // restores every cell's start.
  for (int32_t c = cells; c > 0; --c) Start[c] = Start[c - 1];
  Start[0] = 0;
}

// Works in two passes: pairs within each cell, then each pair of neighbouring cells from the lower
// index to the higher. The second pass stops once groups_ reaches 1, since nothing more can merge.
void Measurer::LinkGroups() {
  const int32_t cy = grid_.Axes[1].Count, cz = grid_.Axes[2].Count;
  const auto cells = static_cast<int32_t>(grid_.Start.size()) - 1;
  const std::vector<int32_t>& start = grid_.Start;
  const std::vector<int32_t>& members = grid_.Members;
  // once: the cells are each one group, so one pair close enough joins them all.
  auto link = [&](int32_t c, int32_t d, bool once) {
    for (int32_t k = start[c]; k < start[c + 1]; ++k) {
      const int32_t i = members[k];
      // Within one cell only l > k is taken, so each pair is tested once.
      for (int32_t l = d == c ? k + 1 : start[d]; l < start[d + 1]; ++l) {
        const int32_t j = members[l];
        if (Distance2(i, j) < radius2_) {
          Unite(i, j);
          if (once) return;
        }
      }
    }
  };
  // A cell whose agents are all one group stays so; two such cells of one group
  // need no distance between them.
  unified_.assign(cells, 0);
  // Marks cell c when all of its agents share one root; a mark stays true because merges never
  // split a group. It is called only for non-empty cells, since it reads the first member.
  auto check = [&](int32_t c) {
    if (unified_[c]) return;
    const int32_t root = Find(members[start[c]]);
    for (int32_t k = start[c] + 1; k < start[c + 1]; ++k) {
      if (Find(members[k]) != root) return;
    }
    unified_[c] = 1;
  };
  for (int32_t c = 0; c < cells; ++c) {
    if (start[c] == start[c + 1]) continue;
    link(c, c, false);
    check(c);
  }
  std::array<std::array<int32_t, 3>, 3> near{};
  std::array<int, 3> nears{};
  for (int32_t c = 0; c < cells && groups_ > 1; ++c) {
    if (start[c] == start[c + 1]) continue;
    // Inverts the cell index: with cy 4 and cz 1, cell 9 is x 2, y 1, z 0.
    const std::array<int32_t, 3> at{c / (cy * cz), c / cz % cy, c % cz};
    for (int a = 0; a < 3; ++a) nears[a] = grid_.Axes[a].Near(at[a], near[a]);
    for (int x = 0; x < nears[0]; ++x) {
      for (int y = 0; y < nears[1]; ++y) {
        for (int z = 0; z < nears[2]; ++z) {
          // Each pair of cells once: from the lower to the higher.
          const int32_t d = (near[0][x] * cy + near[1][y]) * cz + near[2][z];
          if (d <= c || start[d] == start[d + 1]) continue;
          // Two unified cells already in one group need no test. If they are in different groups,
          // link stops after the first union, which joins both groups whole.
          const bool both = unified_[c] && unified_[d];
          if (both && Find(members[start[c]]) == Find(members[start[d]])) continue;
          link(c, d, both);
          check(c);
          check(d);
        }
      }
    }
  }
}

Measures Measurer::Measure(const World& w) {
  Measures m;
  dims_ = w.Stereo3D ? 3 : 2;
  const bool wraps = w.SpaceMode == kSpaceToroidal;
  // Z wraps only in stereo, with the height as its period. Periods that are not positive,
  // including NaN, become 0, meaning open.
  period_ = {wraps ? static_cast<double>(w.WorldWidth) : 0.0, wraps ? static_cast<double>(w.WorldHeight) : 0.0,
             wraps && w.Stereo3D ? static_cast<double>(w.WorldHeight) : 0.0};
  for (double& p : period_) {
    if (!(p > 0)) p = 0;
  }
  // A group distance of 0 selects the sight radius. A radius of 0 or less leaves radius2_ at 0,
  // and every agent stays its own group.
  const double radius = groupDistance_ > 0 ? groupDistance_ : static_cast<double>(w.SightRadius);
  radius2_ = radius > 0 ? radius * radius : 0;

  // The agents measured, their positions brought into one turn of each wrapping axis.
  pos_.clear();
  vel_.clear();
  agent_.clear();
  const int32_t live = LiveCount(w);
  for (int32_t i = 0; i < live; ++i) {
    const Agent& ag = w.AgentTable[i];
    std::array<double, 3> p{static_cast<double>(ag.X), static_cast<double>(ag.Y),
                            dims_ == 3 ? static_cast<double>(ag.Z) : 0.0};
    const std::array<double, 3> v{static_cast<double>(ag.DX), static_cast<double>(ag.DY),
                                  dims_ == 3 ? static_cast<double>(ag.DZ) : 0.0};
    if (!Finite(p) || !Finite(v)) continue;
    for (int a = 0; a < 3; ++a) {
      if (period_[a] > 0) {
        // Example with period 100: 250 becomes 50, and -30 gives an fmod of -30 and then 70. A
        // tiny negative value can round up to exactly 100 when the period is added, hence the
        // reset to 0.
        p[a] = std::fmod(p[a], period_[a]);
        if (p[a] < 0) p[a] += period_[a];
        if (p[a] >= period_[a]) p[a] = 0;
      }
    }
    pos_.push_back(p);
    vel_.push_back(v);
    agent_.push_back(i);
  }
  const auto n = static_cast<int32_t>(pos_.size());
  m.Counted = n;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // With no agents the distances and the sight means are NaN, every other field stays 0, and
  // MeasureSight is not reached.
  if (n == 0) {
    m.NearestMean = m.NearestMin = m.NeighboursMean = m.LocalAlignment = nan;
    return m;
  }

  // Speed, its spread and the mean unit heading.
  std::array<double, 3> headingSum{};
  double speedSum = 0;
  int32_t moving = 0;
  for (const auto& v : vel_) {
    const double s = Length(v);
    speedSum += s;
    // A stopped agent still counts in the mean speed but has no heading.
    if (s > 0) {
      for (int a = 0; a < 3; ++a) headingSum[a] += v[a] / s;
      ++moving;
    }
  }
  m.SpeedMean = speedSum / n;
  double spread = 0;
  for (const auto& v : vel_) {
    const double d = Length(v) - m.SpeedMean;
    spread += d * d;
  }
  // Population standard deviation, divided by n, so a single agent gives 0.
  m.SpeedSpread = std::sqrt(spread / n);
  // Only moving agents count: headings (1, 0) and (0, 1) sum to a length of 1.414, which over 2
  // gives 0.707. The min caps rounding above 1.
  if (moving > 0) m.Polarization = std::min(1.0, Length(headingSum) / moving);

  // The centre: the mean, or the circular mean where the axis wraps.
  std::array<double, 3> centre{};
  for (int a = 0; a < dims_; ++a) {
    // Each position becomes an angle on the circle, and the mean is the angle of the summed unit
    // vectors mapped back into 0..period. Example with period 100: agents at 10 and 90 give sines
    // that cancel and a positive cosine sum, so the centre is 0, not the plain mean 50.
    if (period_[a] > 0) {
      double c = 0, s = 0;
      for (const auto& p : pos_) {
        const double angle = kTwoPi * p[a] / period_[a];
        c += Cos(angle);
        s += Sin(angle);
      }
      double mean = period_[a] * Atan2(s, c) / kTwoPi;
      if (mean < 0) mean += period_[a];
      centre[a] = mean;
    } else {
      double sum = 0;
      for (const auto& p : pos_) sum += p[a];
      centre[a] = sum / n;
    }
  }

  // Milling: the mean of (unit offset from the centre) x (unit heading).
  std::array<double, 3> spin{};
  int32_t turning = 0;
  for (int32_t i = 0; i < n; ++i) {
    std::array<double, 3> r{};
    for (int a = 0; a < dims_; ++a) {
      double d = pos_[i][a] - centre[a];
      // Offsets are taken the shortest way round: with period 100, d = 90 becomes 90 - 100 = -10.
      if (period_[a] > 0) d -= period_[a] * std::round(d / period_[a]);
      r[a] = d;
    }
    const double rl = Length(r), vl = Length(vel_[i]);
    // An agent at the centre or standing still has no direction, so it is left out of milling.
    if (!(rl > 0) || !(vl > 0) || !std::isfinite(rl) || !std::isfinite(vl)) continue;
    const auto& v = vel_[i];
    // Cross product of the unit offset and the unit heading; in 2D only spin[2] is non-zero.
    spin[0] += (r[1] * v[2] - r[2] * v[1]) / (rl * vl);
    spin[1] += (r[2] * v[0] - r[0] * v[2]) / (rl * vl);
    spin[2] += (r[0] * v[1] - r[1] * v[0]) / (rl * vl);
    ++turning;
  }
  if (turning > 0) m.Milling = std::min(1.0, Length(spin) / turning);

  // Nearest neighbours over a k-d tree of the positions.
  order_.resize(n);
  for (int32_t i = 0; i < n; ++i) order_[i] = i;
  nodes_.clear();
  // nodes_ is cleared first so that Build(0, n) makes node 0 the root that Nearest starts from.
  Build(0, n);
  // A lone agent has no other agent to be near, so both distances are NaN.
  if (n < 2) {
    m.NearestMean = m.NearestMin = nan;
  } else {
    double sum = 0, least = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < n; ++i) {
      double best2 = std::numeric_limits<double>::infinity();
      Nearest(0, i, best2, 0);
      const double d = std::sqrt(best2);
      sum += d;
      least = std::min(least, d);
    }
    m.NearestMean = sum / n;
    m.NearestMin = least;
  }

  // Each agent starts as its own group, and groups_ counts down as LinkGroups unites them.
  parent_.resize(n);
  size_.assign(n, 1);
  for (int32_t i = 0; i < n; ++i) parent_[i] = i;
  groups_ = n;
  if (radius2_ > 0) {
    // grid_ is built here with the group distance and rebuilt by MeasureSight below, so the groups
    // must be linked before that call.
    grid_.Build(pos_, dims_, radius, period_);
    LinkGroups();
  }
  int32_t largest = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Roots carry their trees' sizes; the largest of them, divided by n, gives the share.
    if (parent_[i] == i) largest = std::max(largest, size_[i]);
  }
  m.Groups = groups_;
  m.LargestGroupShare = static_cast<double>(largest) / n;
  MeasureSight(w, m);
  return m;
}

// Here n is at least 1, because Measure returns before this call when no agent is measured. Sight
// is tested on the world's own X, Y and Z as Real values, not on the wrapped doubles in pos_, over
// a grid on X and Y that never wraps.
void Measurer::MeasureSight(const World& w, Measures& m) {
  const auto n = static_cast<int32_t>(agent_.size());
  const Real r = w.SightRadius;
  sightParent_.resize(n);
  sightSize_.assign(n, 1);
  sightCount_.assign(n, 0);
  sightSum_.assign(n, {});
  for (int32_t i = 0; i < n; ++i) sightParent_[i] = i;
  int32_t groups = n;
  auto find = [&](int32_t i) {
    while (sightParent_[i] != i) {
      sightParent_[i] = sightParent_[sightParent_[i]];
      i = sightParent_[i];
    }
    return i;
  };
  // The sums keep the order they always had: over the agents sorted by X, each
  // agent's partners in that order. The partners are found on a grid of cells a
  // little wider than the sight radius, so the cost per agent stays the same at any
  // population of the same density.
  // The positions are read from compact copies: the agents' table is wide.
  sightX_.resize(n);
  for (int32_t i = 0; i < n; ++i) sightX_[i] = w.AgentTable[agent_[i]].X;
  sightOrder_.resize(n);
  for (int32_t i = 0; i < n; ++i) sightOrder_[i] = i;
  // Ranks by X fix the order in which velocities are summed, so sightSum_ and the alignment do not
  // depend on how the grid laid out the agents.
  std::sort(sightOrder_.begin(), sightOrder_.end(),
            [&](int32_t a, int32_t b) { return sightX_[a] < sightX_[b]; });
  sightRank_.resize(n);
  for (int32_t k = 0; k < n; ++k) sightRank_[sightOrder_[k]] = k;
  // An agent in sight is less than the radius away on X and on Y, so at most one cell over.
  sightXY_.resize(n);
  for (int32_t i = 0; i < n; ++i) {
    const Agent& ag = w.AgentTable[agent_[i]];
    sightXY_[i] = {static_cast<double>(ag.X), static_cast<double>(ag.Y), 0.0};
  }
  // Cells one pixel wider than the sight radius, over X and Y only, with no wrapping.
  grid_.Build(sightXY_, 2, static_cast<double>(w.SightRadius) + 1, {});
  // Each cell's agents side by side: their positions, in doubles too, and their ranks.
  sightAt_.resize(n);
  sightNear_.resize(n);
  sightRankAt_.resize(n);
  // farthest becomes the largest coordinate magnitude, which scales the rounding margin in reach.
  double farthest = 0;
  for (int32_t l = 0; l < n; ++l) {
    const Agent& ag = w.AgentTable[agent_[grid_.Members[l]]];
    sightAt_[l] = {ag.X, ag.Y, ag.Z};
    sightNear_[l] = {static_cast<double>(ag.X), static_cast<double>(ag.Y), static_cast<double>(ag.Z)};
    for (const double v : sightNear_[l]) farthest = std::max(farthest, std::fabs(v));
    sightRankAt_[l] = sightRank_[grid_.Members[l]];
  }
  // Two agents as far apart as this in doubles are out of each other's sight whatever
  // the rounding to doubles did, so only nearer ones need the test in Reals.
  const double reach = static_cast<double>(w.SightRadius) + 1 + 1e-12 * farthest;
  // The sight grid has one Z cell, so a cell's index is x * rows + y.
  const int32_t rows = grid_.Axes[1].Count;
  std::array<int32_t, 3> nearX{}, nearY{};
  // Agents are visited in grid order: at is a place in Members, and i is the agent there.
  for (int32_t at = 0; at < n; ++at) {
    const int32_t i = grid_.Members[at];
    const std::array<Real, 3>& me = sightAt_[at];
    const int32_t cell = grid_.Cell[i];
    const int nx = grid_.Axes[0].Near(cell / rows, nearX), ny = grid_.Axes[1].Near(cell % rows, nearY);
    sightPartners_.clear();
    for (int x = 0; x < nx; ++x) {
      for (int y = 0; y < ny; ++y) {
        const int32_t d = nearX[x] * rows + nearY[y];
        for (int32_t l = grid_.Start[d]; l < grid_.Start[d + 1]; ++l) {
          if (l == at) continue;
          const std::array<double, 3>& o = sightNear_[l];
          const std::array<double, 3>& mine = sightNear_[at];
          // A quick rejection in doubles, made before the exact test in Reals.
          if (!(std::fabs(o[0] - mine[0]) < reach && std::fabs(o[1] - mine[1]) < reach &&
                std::fabs(o[2] - mine[2]) < reach))
            continue;
          const std::array<Real, 3>& other = sightAt_[l];
          // The rules' own test: a cube, depth included whether or not stereo is on.
          if (r > Abs(other[0] - me[0]) && r > Abs(other[1] - me[1]) && r > Abs(other[2] - me[2]))
            sightPartners_.push_back(sightRankAt_[l]);
        }
      }
    }
    // Sorting the partners by rank makes the sums below run in X order.
    std::sort(sightPartners_.begin(), sightPartners_.end());
    for (const int32_t rank : sightPartners_) {
      const int32_t j = sightOrder_[rank];
      // Every partner counts and adds its velocity. The union is made only from the lower-ranked
      // agent of the two: the cube test is symmetric, so each pair is seen from both sides.
      ++sightCount_[i];
      for (int a = 0; a < 3; ++a) sightSum_[i][a] += vel_[j][a];
      if (rank < sightRank_[i]) continue;  // each pair joined once
      int32_t a = find(i), b = find(j);
      if (a == b) continue;
      if (sightSize_[a] < sightSize_[b]) std::swap(a, b);
      sightParent_[b] = a;
      sightSize_[a] += sightSize_[b];
      --groups;
    }
  }
  int32_t largest = 0;
  double neighbours = 0, alignment = 0;
  int32_t aligned = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (sightParent_[i] == i) largest = std::max(largest, sightSize_[i]);
    neighbours += sightCount_[i];
    const double vl = Length(vel_[i]), sl = Length(sightSum_[i]);
    // Skips agents that see no one, stand still, see partners whose velocities cancel, or whose
    // product of lengths overflows. The clamp keeps rounding inside -1..1.
    if (sightCount_[i] == 0 || !(vl > 0) || !(sl > 0) || !std::isfinite(vl * sl)) continue;
    const auto& v = vel_[i];
    const auto& s = sightSum_[i];
    alignment += std::clamp((v[0] * s[0] + v[1] * s[1] + v[2] * s[2]) / (vl * sl), -1.0, 1.0);
    ++aligned;
  }
  m.SightGroups = groups;
  m.SightLargestShare = static_cast<double>(largest) / n;
  // The sum counts each in-sight pair twice, once for each agent.
  m.NeighboursMean = neighbours / n;
  m.LocalAlignment = aligned > 0 ? alignment / aligned : std::numeric_limits<double>::quiet_NaN();
}

// Makes a fresh Measurer on each call, so the scratch is allocated anew every time and the group
// distance is 0, which means the sight radius.
Measures Measure(const World& w) {
  Measurer measurer;
  return measurer.Measure(w);
}

}  // namespace swarm
