#include "measure/measures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "num/real_math.h"
#include "num/real_ops.h"

namespace swarm {

std::string GroupDistanceProblem(double d) {
  if (d >= kMinGroupDistance && d <= kMaxGroupDistance) return {};
  return "needs a distance in pixels from 0.001 to 1e9 (" + std::string(d != d ? "not a number" : "out of range") + ")";
}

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

constexpr int kLeafSize = 8;
constexpr double kTwoPi = 2 * std::numbers::pi;

bool Finite(const std::array<double, 3>& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

double Length(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

double Measurer::Delta(int axis, double a, double b) const {
  const double d = std::fabs(a - b);
  const double p = period_[axis];
  // Positions on a wrapping axis are kept in 0..p, so one turn is enough.
  return p > 0 ? std::min(d, p - d) : d;
}

double Measurer::Distance2(int32_t i, int32_t j) const {
  double s = 0;
  for (int a = 0; a < dims_; ++a) {
    const double d = Delta(a, pos_[i][a], pos_[j][a]);
    s += d * d;
  }
  return s;
}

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

int32_t Measurer::Build(int32_t begin, int32_t end) {
  const auto index = static_cast<int32_t>(nodes_.size());
  nodes_.emplace_back();
  Node n;
  n.Begin = begin;
  n.End = end;
  n.Lo.fill(std::numeric_limits<double>::infinity());
  n.Hi.fill(-std::numeric_limits<double>::infinity());
  for (int32_t k = begin; k < end; ++k) {
    for (int a = 0; a < 3; ++a) {
      n.Lo[a] = std::min(n.Lo[a], pos_[order_[k]][a]);
      n.Hi[a] = std::max(n.Hi[a], pos_[order_[k]][a]);
    }
  }
  // The widest pair inside is at most the box's diagonal; on a wrapping axis, at most half a turn.
  double diameter2 = 0;
  int widest = 0;
  double widestExtent = -1;
  for (int a = 0; a < dims_; ++a) {
    double extent = n.Hi[a] - n.Lo[a];
    if (extent > widestExtent) {
      widestExtent = extent;
      widest = a;
    }
    if (period_[a] > 0) extent = std::min(extent, period_[a] / 2);
    diameter2 += extent * extent;
  }
  n.Connected = diameter2 < radius2_;
  n.Unified = n.Connected;  // LinkConnected makes it so before any other linking
  if (end - begin > kLeafSize && widestExtent > 0) {
    const int32_t mid = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                     [&](int32_t x, int32_t y) { return pos_[x][widest] < pos_[y][widest]; });
    n.Left = Build(begin, mid);
    n.Right = Build(mid, end);
  }
  nodes_[index] = n;
  return index;
}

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
  int32_t first = n.Left, second = n.Right;
  double firstMin2 = BoxMin2(nodes_[first], pos_[i]), secondMin2 = BoxMin2(nodes_[second], pos_[i]);
  if (secondMin2 < firstMin2) {
    std::swap(first, second);
    std::swap(firstMin2, secondMin2);
  }
  Nearest(first, i, best2, firstMin2);
  Nearest(second, i, best2, secondMin2);
}

int32_t Measurer::Find(int32_t i) {
  while (parent_[i] != i) {
    parent_[i] = parent_[parent_[i]];
    i = parent_[i];
  }
  return i;
}

void Measurer::Unite(int32_t a, int32_t b) {
  a = Find(a);
  b = Find(b);
  if (a == b) return;
  if (size_[a] < size_[b]) std::swap(a, b);
  parent_[b] = a;
  size_[a] += size_[b];
  --groups_;
}

void Measurer::LinkConnected(int32_t node) {
  const Node& n = nodes_[node];
  if (n.Connected) {
    for (int32_t k = n.Begin + 1; k < n.End; ++k) Unite(order_[n.Begin], order_[k]);
  } else if (n.Left >= 0) {
    LinkConnected(n.Left);
    LinkConnected(n.Right);
  }
}

bool Measurer::OneGroup(const Node& n) {
  const int32_t root = Find(order_[n.Begin]);
  for (int32_t k = n.Begin + 1; k < n.End; ++k) {
    if (Find(order_[k]) != root) return false;
  }
  return true;
}

void Measurer::Link(int32_t a, int32_t b) {
  if (groups_ == 1) return;
  Node& na = nodes_[a];
  Node& nb = nodes_[b];
  // Two parts that are one group already add nothing to each other.
  if (na.Unified && nb.Unified && Find(order_[na.Begin]) == Find(order_[nb.Begin])) return;
  if (a != b) {
    double min2 = 0, max2 = 0;
    for (int ax = 0; ax < dims_; ++ax) {
      const double p = period_[ax];
      double lo = 0;
      if (na.Hi[ax] < nb.Lo[ax] || nb.Hi[ax] < na.Lo[ax]) {
        // Apart: the nearest points are ends, whichever way round.
        lo = std::min(std::min(Delta(ax, na.Lo[ax], nb.Lo[ax]), Delta(ax, na.Lo[ax], nb.Hi[ax])),
                      std::min(Delta(ax, na.Hi[ax], nb.Lo[ax]), Delta(ax, na.Hi[ax], nb.Hi[ax])));
      }
      double hi = std::max(std::fabs(na.Hi[ax] - nb.Lo[ax]), std::fabs(nb.Hi[ax] - na.Lo[ax]));
      if (p > 0) hi = std::min(hi, p / 2);
      min2 += lo * lo;
      max2 += hi * hi;
    }
    if (min2 >= radius2_) return;
    if (max2 < radius2_) {
      // Every agent of one is close to every agent of the other.
      const int32_t anchor = order_[nb.Begin];
      for (int32_t k = na.Begin; k < (na.Unified ? na.Begin + 1 : na.End); ++k) Unite(anchor, order_[k]);
      for (int32_t k = nb.Begin + 1; k < (nb.Unified ? nb.Begin + 1 : nb.End); ++k) Unite(anchor, order_[k]);
      na.Unified = nb.Unified = true;
      return;
    }
  }
  const bool leafA = na.Left < 0, leafB = nb.Left < 0;
  if (leafA && leafB) {
    for (int32_t k = na.Begin; k < na.End; ++k) {
      const int32_t i = order_[k];
      for (int32_t l = (a == b ? k + 1 : nb.Begin); l < nb.End; ++l) {
        const int32_t j = order_[l];
        if (Distance2(i, j) < radius2_) Unite(i, j);
      }
    }
    na.Unified = na.Unified || OneGroup(na);
    nb.Unified = nb.Unified || OneGroup(nb);
    return;
  }
  if (a == b) {
    Link(na.Left, na.Left);
    Link(na.Right, na.Right);
    Link(na.Left, na.Right);
  } else if (leafB || (!leafA && na.End - na.Begin >= nb.End - nb.Begin)) {
    Link(na.Left, b);
    Link(na.Right, b);
  } else {
    Link(a, nb.Left);
    Link(a, nb.Right);
  }
  for (Node* n : {&na, &nb}) {
    if (n->Left < 0 || n->Unified) continue;
    const Node& l = nodes_[n->Left];
    const Node& r = nodes_[n->Right];
    n->Unified = l.Unified && r.Unified && Find(order_[l.Begin]) == Find(order_[r.Begin]);
  }
}

Measures Measurer::Measure(const World& w) {
  Measures m;
  dims_ = w.Stereo3D ? 3 : 2;
  const bool wraps = w.SpaceMode == kSpaceToroidal;
  period_ = {wraps ? static_cast<double>(w.WorldWidth) : 0.0, wraps ? static_cast<double>(w.WorldHeight) : 0.0,
             wraps && w.Stereo3D ? static_cast<double>(w.WorldHeight) : 0.0};
  for (double& p : period_) {
    if (!(p > 0)) p = 0;
  }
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
  m.SpeedSpread = std::sqrt(spread / n);
  if (moving > 0) m.Polarization = std::min(1.0, Length(headingSum) / moving);

  // The centre: the mean, or the circular mean where the axis wraps.
  std::array<double, 3> centre{};
  for (int a = 0; a < dims_; ++a) {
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
      if (period_[a] > 0) d -= period_[a] * std::round(d / period_[a]);
      r[a] = d;
    }
    const double rl = Length(r), vl = Length(vel_[i]);
    if (!(rl > 0) || !(vl > 0) || !std::isfinite(rl) || !std::isfinite(vl)) continue;
    const auto& v = vel_[i];
    spin[0] += (r[1] * v[2] - r[2] * v[1]) / (rl * vl);
    spin[1] += (r[2] * v[0] - r[0] * v[2]) / (rl * vl);
    spin[2] += (r[0] * v[1] - r[1] * v[0]) / (rl * vl);
    ++turning;
  }
  if (turning > 0) m.Milling = std::min(1.0, Length(spin) / turning);

  // Nearest neighbours and groups over a k-d tree of the positions.
  order_.resize(n);
  for (int32_t i = 0; i < n; ++i) order_[i] = i;
  nodes_.clear();
  Build(0, n);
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

  parent_.resize(n);
  size_.assign(n, 1);
  for (int32_t i = 0; i < n; ++i) parent_[i] = i;
  groups_ = n;
  if (radius2_ > 0) {
    LinkConnected(0);
    Link(0, 0);
  }
  int32_t largest = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (parent_[i] == i) largest = std::max(largest, size_[i]);
  }
  m.Groups = groups_;
  m.LargestGroupShare = static_cast<double>(largest) / n;
  MeasureSight(w, m);
  return m;
}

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
  sightOrder_.resize(n);
  for (int32_t i = 0; i < n; ++i) sightOrder_[i] = i;
  std::sort(sightOrder_.begin(), sightOrder_.end(), [&](int32_t a, int32_t b) {
    return w.AgentTable[agent_[a]].X < w.AgentTable[agent_[b]].X;
  });
  sightRank_.resize(n);
  for (int32_t k = 0; k < n; ++k) sightRank_[sightOrder_[k]] = k;
  // An agent in sight is less than the radius away on X and on Y, so at most one
  // cell over; far cells are held to a bound, which only puts more agents in one cell.
  const double cell = static_cast<double>(w.SightRadius) + 1;
  auto cellOf = [&](Real v) -> int64_t {
    const double c = std::floor(static_cast<double>(v) / cell);
    constexpr double kFar = 1099511627776.0;  // 2^40 cells
    return !(c > -kFar) ? static_cast<int64_t>(-kFar)
           : c > kFar   ? static_cast<int64_t>(kFar)
                        : static_cast<int64_t>(c);
  };
  sightCells_.resize(n);
  for (int32_t i = 0; i < n; ++i) {
    const Agent& ag = w.AgentTable[agent_[i]];
    sightCells_[i] = {cellOf(ag.Y), cellOf(ag.X), i};
  }
  std::sort(sightCells_.begin(), sightCells_.end());
  for (int32_t i = 0; i < n; ++i) {
    const Agent& me = w.AgentTable[agent_[i]];
    const int64_t cy = cellOf(me.Y), cx = cellOf(me.X);
    sightPartners_.clear();
    for (int64_t row = cy - 1; row <= cy + 1; ++row) {
      const auto lo =
          std::lower_bound(sightCells_.begin(), sightCells_.end(), std::array<int64_t, 3>{row, cx - 1, 0});
      const auto hi = std::lower_bound(lo, sightCells_.end(), std::array<int64_t, 3>{row, cx + 2, 0});
      for (auto it = lo; it != hi; ++it) {
        const auto j = static_cast<int32_t>((*it)[2]);
        if (j == i) continue;
        const Agent& other = w.AgentTable[agent_[j]];
        // The rules' own test: a cube, depth included whether or not stereo is on.
        if (r > Abs(other.X - me.X) && r > Abs(other.Y - me.Y) && r > Abs(other.Z - me.Z))
          sightPartners_.push_back(sightRank_[j]);
      }
    }
    std::sort(sightPartners_.begin(), sightPartners_.end());
    for (const int32_t rank : sightPartners_) {
      const int32_t j = sightOrder_[rank];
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
    if (sightCount_[i] == 0 || !(vl > 0) || !(sl > 0) || !std::isfinite(vl * sl)) continue;
    const auto& v = vel_[i];
    const auto& s = sightSum_[i];
    alignment += std::clamp((v[0] * s[0] + v[1] * s[1] + v[2] * s[2]) / (vl * sl), -1.0, 1.0);
    ++aligned;
  }
  m.SightGroups = groups;
  m.SightLargestShare = static_cast<double>(largest) / n;
  m.NeighboursMean = neighbours / n;
  m.LocalAlignment = aligned > 0 ? alignment / aligned : std::numeric_limits<double>::quiet_NaN();
}

Measures Measure(const World& w) {
  Measurer measurer;
  return measurer.Measure(w);
}

}  // namespace swarm
