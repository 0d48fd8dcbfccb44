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
    bool Connected = false;            // every pair inside is closer than the sight radius
    bool Unified = false;              // all its agents are known to be in one group (only ever grows)
  };

  int32_t Build(int32_t begin, int32_t end);
  double Delta(int axis, double a, double b) const;  // |a - b|, the shortest way round where the axis wraps
  double BoxMin2(const Node& n, const std::array<double, 3>& q) const;
  double Distance2(int32_t i, int32_t j) const;
  void Nearest(int32_t node, int32_t i, double& best2, double nodeMin2) const;
  void LinkConnected(int32_t node);
  // Links the agents of node a with those of node b (a == b: within a) closer than the sight radius.
  void Link(int32_t a, int32_t b);
  bool OneGroup(const Node& n);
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
  std::vector<int32_t> agent_;                  // the world's index of each agent measured
  std::vector<int32_t> sightOrder_, sightParent_, sightSize_, sightCount_;
  std::vector<std::array<double, 3>> sightSum_;  // sum of the velocities in each agent's sight
  std::vector<int32_t> sightRank_;               // each agent's place in sightOrder_
  std::vector<std::array<int64_t, 3>> sightCells_;  // (cell row, cell column, agent), sorted
  std::vector<int32_t> sightPartners_;              // one agent's partners in sight, by rank
  std::vector<Node> nodes_;
};

// One measurement with a throw-away scratch.
Measures Measure(const World& w);

}  // namespace swarm
