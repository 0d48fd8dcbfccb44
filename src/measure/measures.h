// Order parameters of the flock, computed from a World on demand. Measuring
// only reads the world: it never moves an agent, draws or touches the generator,
// so a run gives the same results whether or not it is measured.
//
// Space: in the toroidal space distances take the shortest way round and the
// centre is the circular mean; with the stereo (depth) mode on, positions and
// velocities use X, Y and Z, otherwise X and Y. Agents whose position or
// velocity is not finite are left out of every measure.
//
// Two ways of linking agents: "groups" links agents closer than the group
// distance (the sight radius unless set) in that space, a circle or sphere that
// wraps where the space wraps. The "sight" measures link them as the rules see:
// each other inside the sight cube, strictly closer than the sight radius on X, Y
// and Z alike (Z even without stereo), straight across, in every space.
#pragma once

#include <array>
#include <string>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sim/world.h"

namespace swarm {

struct Measures {
  double Polarization = 0;       // length of the mean unit heading, 0..1
  double Milling = 0;            // length of the mean normalized angular momentum about the centre, 0..1
  double NearestMean = 0;        // mean distance to the nearest other agent; NaN with fewer than 2 agents
  double NearestMin = 0;         // smallest such distance; NaN with fewer than 2 agents
  int32_t Groups = 0;            // connected components, agents closer than the sight radius linked
  double LargestGroupShare = 0;  // agents in the largest group / agents measured, 0..1
  double SpeedMean = 0;          // mean speed, pixels per step
  double SpeedSpread = 0;        // standard deviation of the speed
  int32_t SightGroups = 0;       // connected components, agents in each other's sight linked
  double SightLargestShare = 0;  // agents in the largest such group / agents measured, 0..1
  double NeighboursMean = 0;     // mean count of other agents in an agent's sight; NaN with no agents
  double LocalAlignment = 0;     // mean cosine between a velocity and the mean velocity of those in sight, -1..1;
                                 // NaN when no moving agent sees a net motion
  int32_t Counted = 0;           // agents measured (live, finite)
};

// The measures in a fixed order, for columns, plots and read-outs.
constexpr int kMeasureCount = 12;
struct MeasureInfo {
  std::string_view Column;   // CSV column name
  std::string_view Caption;  // name shown in the Measures window
  std::string_view Meaning;  // its definition in one line, for help and the CSV's comments
};
extern const std::array<MeasureInfo, kMeasureCount> kMeasureInfo;
// The i-th measure of m as a number (Groups as a whole number).
double MeasureValue(const Measures& m, int i);

// The group distances a caller may give, in pixels: small enough to link no two
// agents and large enough to link every pair in the largest world, with no overflow
// when squared.
constexpr double kMinGroupDistance = 1e-3;
constexpr double kMaxGroupDistance = 1e9;
// Empty when d lies in kMinGroupDistance..kMaxGroupDistance; else why not, with the limits.
std::string GroupDistanceProblem(double d);

// Keeps its scratch between calls, so measuring a run allocates only once.
class Measurer {
 public:
  Measures Measure(const World& w);
  // The distance that links agents into "groups"; 0 (the default) for the sight radius.
  void SetGroupDistance(double d) { groupDistance_ = d > 0 ? d : 0; }
  double GroupDistance() const { return groupDistance_; }

 private:
  struct Node {
    std::array<double, 3> Lo{}, Hi{};  // tight box of the node's points
    int32_t Begin = 0, End = 0;        // its points in order_
    int32_t Left = -1, Right = -1;     // children; -1 for a leaf
  };

  // A uniform grid over points: each axis cut into cells at least as wide as the
  // link distance, so two points linked lie in the same or next cells (next round
  // the turn where the axis wraps). Its cells, and so its cost, grow with the points.
  struct Grid {
    struct Axis {
      double Lo = 0, Width = 1;
      int32_t Count = 1;
      bool Wraps = false;
      int32_t CellOf(double v) const;
      // The distinct cells next to cell c, c included; returns how many.
      int Near(int32_t c, std::array<int32_t, 3>& out) const;
    };
    std::array<Axis, 3> Axes;
    std::vector<int32_t> Cell;   // each point's cell
    std::vector<int32_t> Start;  // the points of cell c: Members[Start[c] .. Start[c + 1])
    std::vector<int32_t> Members;
    // Cuts the axes over the points' extents (a wrapping axis: 0..its period, period > 0)
    // into cells of at least width, and sorts the points into them.
    void Build(const std::vector<std::array<double, 3>>& points, int dims, double width,
               const std::array<double, 3>& period);
  };

  int32_t Build(int32_t begin, int32_t end);
  double Delta(int axis, double a, double b) const;  // |a - b|, the shortest way round where the axis wraps
  double BoxMin2(const Node& n, const std::array<double, 3>& q) const;
  double Distance2(int32_t i, int32_t j) const;
  void Nearest(int32_t node, int32_t i, double& best2, double nodeMin2) const;
  // Joins every pair of agents closer than the group distance, candidates from the grid.
  void LinkGroups();
  int32_t Find(int32_t i);
  void Unite(int32_t a, int32_t b);
  // The measures of who is in whose sight, from the agents' own positions.
  void MeasureSight(const World& w, Measures& m);

  int dims_ = 2;
  std::array<double, 3> period_{};  // wrap length of each axis; 0 where it does not wrap
  double radius2_ = 0;              // squared group distance
  double groupDistance_ = 0;        // 0: the sight radius
  int32_t groups_ = 0;              // groups left while linking
  std::vector<std::array<double, 3>> pos_, vel_;
  std::vector<int32_t> order_, parent_, size_;
  std::vector<int32_t> agent_;  // the world's index of each agent measured
  std::vector<int32_t> sightOrder_, sightParent_, sightSize_, sightCount_;
  std::vector<std::array<double, 3>> sightSum_;  // sum of the velocities in each agent's sight
  std::vector<int32_t> sightRank_;               // each agent's place in sightOrder_
  std::vector<std::array<double, 3>> sightXY_;   // X and Y as the sight grid places them
  std::vector<Real> sightX_;                     // each agent's X, for the order by X
  std::vector<std::array<Real, 3>> sightAt_;     // positions in the sight grid's order
  std::vector<std::array<double, 3>> sightNear_;  // the same in doubles, for a first quick test
  std::vector<int32_t> sightRankAt_;             // ranks in the sight grid's order
  std::vector<int32_t> sightPartners_;           // one agent's partners in sight, by rank
  Grid grid_;                                    // of the groups, then of sight
  std::vector<char> unified_;                    // per cell of the groups' grid: its agents are one group
  std::vector<Node> nodes_;
};

// One measurement with a throw-away scratch.
Measures Measure(const World& w);

}  // namespace swarm
