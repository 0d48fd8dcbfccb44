// The measures against hand-made populations with known answers, and the fast
// neighbour search against a plain every-pair count on scattered and clustered
// populations in every kind of space.
#include "measure/measures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "rules/steering.h"
#include "step/step.h"
#include "support/null_presenter.h"
#include "support/recording_canvas.h"
#include "support/test_world.h"

namespace swarm {
namespace {

struct Body {
  double x, y, dx, dy, z = 0, dz = 0;
};

// A 900 x 600 world holding exactly these agents.
std::unique_ptr<World> WorldOf(const std::vector<Body>& bodies, int32_t space = 2, int32_t sight = 50,
                               bool stereo = false) {
  auto w = test::MakeWorld(900, 600, 3);
  w->Population = static_cast<int32_t>(bodies.size());
  w->SpaceMode = space;
  w->SightRadius = sight;
  w->Stereo3D = stereo;
  for (size_t i = 0; i < bodies.size(); ++i) {
    Agent& a = w->AgentTable[i];
    a.X = bodies[i].x;
    a.Y = bodies[i].y;
    a.Z = bodies[i].z;
    a.DX = bodies[i].dx;
    a.DY = bodies[i].dy;
    a.DZ = bodies[i].dz;
  }
  return w;
}

// n agents on a circle, each moving along it the same way round.
std::vector<Body> Ring(double cx, double cy, double radius, int n, double speed = 2) {
  std::vector<Body> ring;
  for (int k = 0; k < n; ++k) {
    const double t = 2 * std::numbers::pi * k / n;
    ring.push_back({cx + radius * std::cos(t), cy + radius * std::sin(t), -speed * std::sin(t), speed * std::cos(t)});
  }
  return ring;
}

// A small square of agents, spacing 5, all heading the same way.
std::vector<Body> Patch(double x, double y, int side, double dx = 1, double dy = 0) {
  std::vector<Body> patch;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) patch.push_back({x + 5 * i, y + 5 * j, dx, dy});
  return patch;
}

std::vector<Body> Join(std::vector<Body> a, const std::vector<Body>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Measures, HandMadePopulations) {
  struct Case {
    const char* name;
    std::unique_ptr<World> world;
    double polarization, milling;  // NaN: not checked
    int groups;
    double largest;
  };
  const double any = std::nan("");
  std::vector<Case> cases;
  // Scattered but all heading the same way, at different speeds.
  cases.push_back({"aligned", WorldOf({{10, 10, 1, 2}, {400, 300, 2, 4}, {800, 50, 0.5, 1}, {70, 590, 3, 6}}), 1,
                   any, 4, 0.25});
  cases.push_back({"ring", WorldOf(Ring(450, 300, 100, 60)), 0, 1, 1, 1});
  cases.push_back({"two far groups", WorldOf(Join(Patch(100, 100, 4), Patch(700, 450, 4))), 1, any, 2, 0.5});
  cases.push_back({"uneven groups", WorldOf(Join(Patch(100, 100, 4), Patch(700, 450, 2, -1, 0))), 0.6, any, 2,
                   0.8});
  // Across the wrap edge the two halves are one group in the torus, two in the box.
  cases.push_back({"straddling the edge, torus", WorldOf(Join(Patch(0, 300, 3), Patch(890, 300, 2)), 1), 1, any,
                   1, 1});
  cases.push_back({"straddling the edge, bounded", WorldOf(Join(Patch(0, 300, 3), Patch(890, 300, 2)), 0), 1,
                   any, 2, 9.0 / 13});
  cases.push_back({"straddling the corner, torus", WorldOf(Join(Patch(0, 0, 2), Patch(895, 595, 2)), 1), 1, any,
                   1, 1});
  // A ring round the corner of the torus turns about the circular mean of its agents.
  std::vector<Body> corner = Ring(0, 0, 60, 40);
  for (Body& b : corner) {
    b.x = std::fmod(b.x + 900, 900);
    b.y = std::fmod(b.y + 600, 600);
  }
  cases.push_back({"ring round the torus corner", WorldOf(corner, 1, 50), 0, 1, 1, 1});
  // Same place on screen, far apart in depth: two groups only where there is depth.
  const std::vector<Body> deep{{100, 100, 1, 0, 0, 0}, {102, 100, 1, 0, 0, 0}, {100, 100, 1, 0, 500, 0}};
  cases.push_back({"depth, stereo", WorldOf(deep, 2, 50, true), 1, any, 2, 2.0 / 3});
  cases.push_back({"depth, flat", WorldOf(deep, 2, 50, false), 1, any, 1, 1});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Measures m = Measure(*c.world);
    if (!std::isnan(c.polarization)) {
      EXPECT_NEAR(m.Polarization, c.polarization, 1e-6);
    }
    if (!std::isnan(c.milling)) {
      EXPECT_NEAR(m.Milling, c.milling, 1e-6);
    }
    EXPECT_EQ(m.Groups, c.groups);
    EXPECT_NEAR(m.LargestGroupShare, c.largest, 1e-12);
    EXPECT_EQ(m.Counted, c.world->Population);
  }
}

TEST(Measures, DistancesAndSpeeds) {
  // On a line at 0, 3 and 10: nearest 3, 3 and 7; speeds 1, 2 and 3.
  auto line = WorldOf({{0, 5, 1, 0}, {3, 5, 0, -2}, {10, 5, 0, 3}}, 2);
  Measures m = Measure(*line);
  EXPECT_DOUBLE_EQ(m.NearestMean, 13.0 / 3);
  EXPECT_DOUBLE_EQ(m.NearestMin, 3);
  EXPECT_DOUBLE_EQ(m.SpeedMean, 2);
  EXPECT_NEAR(m.SpeedSpread, std::sqrt(2.0 / 3), 1e-12);

  // The same agents near the torus edge: the nearest way round counts.
  auto wrapped = WorldOf({{898, 5, 1, 0}, {2, 5, 1, 0}, {450, 5, 1, 0}}, 1);
  m = Measure(*wrapped);
  EXPECT_DOUBLE_EQ(m.NearestMin, 4);
  EXPECT_DOUBLE_EQ(m.NearestMean, (4 + 4 + 448) / 3.0);

  // With depth, a third axis of distance and speed.
  auto deep = WorldOf({{0, 0, 0, 0, 0, 3}, {0, 0, 0, 4, 12, 0}, {3, 4, 0, 0, 12, 0}}, 2, 50, true);
  m = Measure(*deep);
  EXPECT_DOUBLE_EQ(m.NearestMin, 5);
  EXPECT_DOUBLE_EQ(m.NearestMean, (12 + 5 + 5) / 3.0);
  EXPECT_DOUBLE_EQ(m.SpeedMean, 7.0 / 3);
}

TEST(Measures, AgentsNotFiniteAreLeftOut) {
  auto w = WorldOf(Join(Patch(100, 100, 2), {{NAN, 5, 1, 0}, {5, 5, INFINITY, 0}}), 1);
  const Measures m = Measure(*w);
  EXPECT_EQ(m.Counted, 4);
  EXPECT_EQ(m.Groups, 1);
  EXPECT_DOUBLE_EQ(m.NearestMin, 5);
  EXPECT_DOUBLE_EQ(m.Polarization, 1);
  EXPECT_TRUE(std::isfinite(m.Milling) && std::isfinite(m.SpeedSpread));

  // Agents run far off in the infinite space are measured, each a group of its own.
  auto far = WorldOf(Join(Patch(100, 100, 2), {{1e300, 5, 1, 0}, {-1e300, 5, 1, 0}, {5, 1e300, 1, 0}}), 2);
  const Measures f = Measure(*far);
  EXPECT_EQ(f.Counted, 7);
  EXPECT_EQ(f.Groups, 4);
  EXPECT_DOUBLE_EQ(f.NearestMin, 5);
  EXPECT_DOUBLE_EQ(f.Polarization, 1);
}

// Plain every-pair answers to check the tree against.
struct Plain {
  std::vector<double> nearest;
  int groups = 0;
  int largest = 0;
};

Plain EveryPair(const World& w) {
  const bool wraps = w.SpaceMode == 1;
  const int dims = w.Stereo3D ? 3 : 2;
  const double period[3] = {double(w.WorldWidth), double(w.WorldHeight), double(w.WorldHeight)};
  auto coord = [&](int i, int a) {
    const Agent& ag = w.AgentTable[i];
    return double(a == 0 ? ag.X : a == 1 ? ag.Y : ag.Z);
  };
  auto dist = [&](int i, int j) {
    double s = 0;
    for (int a = 0; a < dims; ++a) {
      double d = std::fabs(coord(i, a) - coord(j, a));
      if (wraps) {
        d = std::fmod(d, period[a]);
        d = std::min(d, period[a] - d);
      }
      s += d * d;
    }
    return std::sqrt(s);
  };
  const int n = w.Population;
  Plain p;
  p.nearest.assign(n, INFINITY);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) p.nearest[i] = std::min(p.nearest[i], dist(i, j));
  std::vector<int> label(n, -1);
  for (int s = 0; s < n; ++s) {
    if (label[s] >= 0) continue;
    std::vector<int> todo{s};
    label[s] = p.groups;
    int size = 0;
    while (!todo.empty()) {
      const int i = todo.back();
      todo.pop_back();
      ++size;
      for (int j = 0; j < n; ++j)
        if (label[j] < 0 && dist(i, j) < w.SightRadius) {
          label[j] = p.groups;
          todo.push_back(j);
        }
    }
    ++p.groups;
    p.largest = std::max(p.largest, size);
  }
  return p;
}

TEST(Measures, TreeAgreesWithEveryPair) {
  struct Case {
    int32_t space;
    bool stereo;
    int32_t sight;
    bool clustered;
  };
  const Case cases[] = {{0, false, 40, false}, {1, false, 40, false}, {1, true, 120, false}, {2, true, 60, false},
                        {1, false, 25, true},  {2, false, 25, true},  {1, true, 40, true},   {1, false, 500, true},
                        {1, false, 0, true}};
  Measurer measurer;  // one scratch for all, as a run uses it
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << "space " << c.space << " stereo " << c.stereo << " sight " << c.sight
                                      << " clustered " << c.clustered << " seed " << seed);
      auto w = test::MakeWorld(900, 600, 300, seed);
      w->SpaceMode = c.space;
      w->Stereo3D = c.stereo;
      w->SightRadius = c.sight;
      std::mt19937 rng(seed);
      std::normal_distribution<double> spread(0, 20);
      for (int i = 0; i < w->Population; ++i) {
        Agent& a = w->AgentTable[i];
        if (c.clustered) {
          // A few tight flocks, some of them across the edges.
          const int flock = i % 5;
          a.X = std::fmod(900 + flock * 210 - 30 + spread(rng), 900);
          a.Y = std::fmod(600 + flock * 170 - 20 + spread(rng), 600);
        }
        a.Z = std::uniform_real_distribution<double>(0, 600)(rng);
      }
      const Plain plain = EveryPair(*w);
      const Measures m = measurer.Measure(*w);
      double sum = 0, least = INFINITY;
      for (double d : plain.nearest) {
        sum += d;
        least = std::min(least, d);
      }
      EXPECT_NEAR(m.NearestMean, sum / w->Population, 1e-9);
      EXPECT_NEAR(m.NearestMin, least, 1e-9);
      EXPECT_EQ(m.Groups, plain.groups);
      EXPECT_DOUBLE_EQ(m.LargestGroupShare, double(plain.largest) / w->Population);
    }
  }
}

// Groups and sight groups by their definitions over every pair. Groups: positions
// brought into one turn where space wraps, each axis the shorter way round, the squared
// distance in doubles strictly below the squared group distance. Sight: the rules' cube.
struct PairGroups {
  int groups = 0, largest = 0, sightGroups = 0, sightLargest = 0;
  int64_t inSight = 0;  // ordered pairs in each other's sight
};
PairGroups GroupsOfEveryPair(const World& w, double groupDistance) {
  const int n = w.Population, dims = w.Stereo3D ? 3 : 2;
  const bool wraps = w.SpaceMode == 1;
  const double period[3] = {double(w.WorldWidth), double(w.WorldHeight), double(w.WorldHeight)};
  std::vector<std::array<double, 3>> p(n);
  for (int i = 0; i < n; ++i) {
    const Agent& a = w.AgentTable[i];
    p[i] = {double(a.X), double(a.Y), double(a.Z)};
    for (int k = 0; wraps && k < dims; ++k) {
      p[i][k] = std::fmod(p[i][k], period[k]);
      if (p[i][k] < 0) p[i][k] += period[k];
      if (p[i][k] >= period[k]) p[i][k] = 0;
    }
  }
  const double r = groupDistance > 0 ? groupDistance : double(w.SightRadius);
  auto close = [&](int i, int j) {
    double s = 0;
    for (int k = 0; k < dims; ++k) {
      double d = std::fabs(p[i][k] - p[j][k]);
      if (wraps) d = std::min(d, period[k] - d);
      s += d * d;
    }
    return s < r * r;
  };
  const Real sight = w.SightRadius;
  auto seen = [&](int i, int j) {
    const Agent &a = w.AgentTable[i], &b = w.AgentTable[j];
    return sight > Abs(a.X - b.X) && sight > Abs(a.Y - b.Y) && sight > Abs(a.Z - b.Z);
  };
  auto components = [n](const auto& linked, int& groups, int& largest) {
    std::vector<char> done(n, 0);
    for (int s = 0; s < n; ++s) {
      if (done[s]) continue;
      std::vector<int> todo{s};
      done[s] = 1;
      int size = 0;
      while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        ++size;
        for (int j = 0; j < n; ++j)
          if (!done[j] && linked(i, j)) done[j] = 1, todo.push_back(j);
      }
      ++groups;
      largest = std::max(largest, size);
    }
  };
  PairGroups out;
  components(close, out.groups, out.largest);
  components(seen, out.sightGroups, out.sightLargest);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out.inSight += i != j && seen(i, j);
  return out;
}

TEST(Measures, GroupsOnTheGridAgreeWithEveryPair) {
  enum Layout { kScattered, kFlocks, kOnEdges, kFarOut };
  struct Case {
    int32_t space;
    bool stereo;
    int32_t sight;
    double groupDistance;  // 0: the sight radius
    int32_t population;
    Layout layout;
  };
  const Case cases[] = {
      {0, false, 40, 0, 3000, kScattered},
      {1, false, 30, 0, 3000, kFlocks},
      {1, false, 25, 0, 3000, kOnEdges},
      {1, true, 60, 0, 2500, kOnEdges},
      {1, true, 80, 0, 2500, kScattered},
      {2, true, 50, 0, 2000, kFarOut},
      {0, true, 200, 0, 3000, kFlocks},
      {2, false, 10, 0, 3000, kFarOut},
      // Wider than half the height, then than half of every side: one or two cells a turn.
      {1, false, 40, 350, 2000, kScattered},
      {1, true, 40, 700, 1500, kFlocks},
      {1, false, 40, kMinGroupDistance, 3000, kOnEdges},  // only agents on one spot link
      {1, false, 0, 0, 500, kFlocks},                     // nothing links
      {1, false, 50, 0, 1, kOnEdges},
      {1, false, 50, 0, 2, kOnEdges},
      {1, true, 50, 0, 3, kOnEdges},
      {0, false, 50, 0, 3, kOnEdges},
  };
  Measurer measurer;  // one scratch for all, as a run uses it
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "space " << c.space << " stereo " << c.stereo << " sight " << c.sight
                                    << " group distance " << c.groupDistance << " agents " << c.population
                                    << " layout " << c.layout);
    auto w = test::MakeWorld(900, 600, c.population, 7, std::max(c.population, kMinCapacity));
    w->SpaceMode = c.space;
    w->Stereo3D = c.stereo;
    w->SightRadius = c.sight;
    std::mt19937 rng(c.population + c.sight);
    std::normal_distribution<double> spread(0, 15);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    // On or just by the edges, the far side included (900 and 600 are the near side again).
    const double edgeX[] = {0, -1, -0.25, 899.75, 900, 901, 1e-9, 900 - 1e-9};
    const double edgeY[] = {0, -1, 599.5, 600, 601, 1e-9};
    for (int i = 0; i < c.population; ++i) {
      Agent& a = w->AgentTable[i];
      a.Z = uniform(0, 600);
      if (c.layout == kFlocks) {
        const int flock = i % 7;
        a.X = std::fmod(900 + flock * 130 - 30 + spread(rng), 900);
        a.Y = std::fmod(600 + flock * 90 - 20 + spread(rng), 600);
        a.Z = std::fmod(600 + flock * 75 - 10 + spread(rng), 600);
      } else if (c.layout == kOnEdges) {
        if (i % 3 != 2) a.X = edgeX[rng() % std::size(edgeX)];
        if (i % 3 != 0) a.Y = edgeY[rng() % std::size(edgeY)];
        if (i % 2) a.Z = edgeY[rng() % std::size(edgeY)];
      } else if (c.layout == kFarOut && i % 10 == 0) {
        a.X = uniform(-1e5, 1e5);
        a.Y = uniform(-3e4, 3e4);
      }
    }
    measurer.SetGroupDistance(c.groupDistance);
    const Measures m = measurer.Measure(*w);
    const PairGroups plain = GroupsOfEveryPair(*w, c.groupDistance);
    EXPECT_EQ(m.Groups, plain.groups);
    EXPECT_EQ(m.LargestGroupShare, double(plain.largest) / c.population);
    EXPECT_EQ(m.SightGroups, plain.sightGroups);
    EXPECT_EQ(m.SightLargestShare, double(plain.sightLargest) / c.population);
    EXPECT_EQ(m.NeighboursMean, double(plain.inSight) / c.population);
  }
}

TEST(Measures, MeasuringLeavesTheWorldAsItWas) {
  // Mid-run, in the torus with depth, where every part of the measuring is used.
  auto w = test::MakeWorld(900, 600, 400, 7);
  w->SpaceMode = 1;
  w->Stereo3D = true;
  test::RecordingCanvas canvas;
  test::NullPresenter presenter;
  for (int k = 0; k < 20; ++k) StepWorld(*w, canvas, presenter);
  auto before = std::make_unique<World>(*w);
  Measurer measurer;
  measurer.Measure(*w);
  // The table lives on the heap: compared slot by slot, bodies, generator and the scratch
  // the rules read.
  ASSERT_EQ(before->SlotCount(), w->SlotCount());
  EXPECT_EQ(std::memcmp(before->AgentTable.data(), w->AgentTable.data(), sizeof(Agent) * w->AgentTable.size()), 0);
  for (Agent World::*body : {&World::SingleSun, &World::TwinSunA, &World::TwinSunB, &World::SystemSun,
                             &World::OrbitMarkerA, &World::OrbitMarkerB})
    EXPECT_EQ(std::memcmp(&(*before.*body), &(*w.*body), sizeof(Agent)), 0);
  EXPECT_EQ(before->Rng.State, w->Rng.State);
  EXPECT_EQ(before->NearestIndex, w->NearestIndex);
  EXPECT_EQ(before->NeighborCount, w->NeighborCount);
  EXPECT_EQ(std::memcmp(&before->SumDX, &w->SumDX, sizeof(double)), 0);
}

// Who is in whose sight, recomputed from the rules' own primitive: GatherNeighbors
// counts an agent's neighbours and sums their velocities as the step does.
struct SightPlain {
  int groups = 0, largest = 0;
  double neighboursMean = 0, alignment = NAN;
};
SightPlain SightByTheRules(World& w) {
  const int n = w.Population;
  std::vector<std::vector<int>> seen(n);
  double neighbours = 0, alignment = 0;
  int aligned = 0;
  for (int i = 0; i < n; ++i) {
    GatherNeighbors(w, i);
    neighbours += w.NeighborCount;
    for (int j = 0; j < n; ++j) {
      const Agent &a = w.AgentTable[i], &b = w.AgentTable[j];
      if (i != j && std::fabs(double(a.X - b.X)) < w.SightRadius && std::fabs(double(a.Y - b.Y)) < w.SightRadius &&
          std::fabs(double(a.Z - b.Z)) < w.SightRadius)
        seen[i].push_back(j);
    }
    EXPECT_EQ(w.NeighborCount, int(seen[i].size())) << "agent " << i;
    // The rules sum DX and DY; with stereo the depth velocity counts too.
    double sz = 0;
    for (int j : seen[i]) sz += w.Stereo3D ? double(w.AgentTable[j].DZ) : 0.0;
    const Agent& me = w.AgentTable[i];
    const double vx = double(me.DX), vy = double(me.DY), vz = w.Stereo3D ? double(me.DZ) : 0.0;
    const double v = std::sqrt(vx * vx + vy * vy + vz * vz), s = std::sqrt(w.SumDX * w.SumDX + w.SumDY * w.SumDY + sz * sz);
    if (!seen[i].empty() && v > 0 && s > 0) {
      alignment += (vx * w.SumDX + vy * w.SumDY + vz * sz) / (v * s);
      ++aligned;
    }
  }
  SightPlain out;
  out.neighboursMean = neighbours / n;
  if (aligned) out.alignment = alignment / aligned;
  // Components by a plain search over the sight links.
  std::vector<int> label(n, -1);
  for (int i = 0; i < n; ++i) {
    if (label[i] >= 0) continue;
    int size = 0;
    std::vector<int> stack{i};
    label[i] = out.groups;
    while (!stack.empty()) {
      const int k = stack.back();
      stack.pop_back();
      ++size;
      for (int j : seen[k])
        if (label[j] < 0) label[j] = out.groups, stack.push_back(j);
    }
    ++out.groups;
    out.largest = std::max(out.largest, size);
  }
  return out;
}

TEST(Measures, SightMeasuresAgreeWithTheRules) {
  struct Case {
    int32_t space;
    bool stereo;
    int32_t sight;
    int steps;  // of a real run before measuring; 0: scattered by hand, depth spread too
  };
  const Case cases[] = {{0, false, 40, 0},  {1, false, 40, 0},  {2, true, 60, 0},  {1, true, 120, 0},
                        {1, false, 200, 40}, {0, true, 80, 40}, {3, false, 50, 40}, {1, false, 15, 60}};
  Measurer measurer;
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "space " << c.space << " stereo " << c.stereo << " sight " << c.sight
                                      << " steps " << c.steps << " seed " << seed);
      auto w = test::MakeWorld(900, 600, 250, seed);
      w->SpaceMode = c.space;
      w->Stereo3D = c.stereo;
      w->SightRadius = c.sight;
      if (c.steps == 0) {
        std::mt19937 rng(seed);
        for (int i = 0; i < w->Population; ++i)
          w->AgentTable[i].Z = std::uniform_real_distribution<double>(0, 300)(rng);
      } else {
        test::RecordingCanvas canvas;
        test::NullPresenter presenter;
        for (int k = 0; k < c.steps; ++k) StepWorld(*w, canvas, presenter);
      }
      const Measures m = measurer.Measure(*w);
      const SightPlain plain = SightByTheRules(*w);
      EXPECT_EQ(m.SightGroups, plain.groups);
      EXPECT_DOUBLE_EQ(m.SightLargestShare, double(plain.largest) / w->Population);
      EXPECT_NEAR(m.NeighboursMean, plain.neighboursMean, 1e-12);
      if (std::isnan(plain.alignment)) {
        EXPECT_TRUE(std::isnan(m.LocalAlignment));
      } else {
        EXPECT_NEAR(m.LocalAlignment, plain.alignment, 1e-9);
      }
    }
  }
}

TEST(Measures, SightIsTheRulesCubeAndGroupsKeepTheirDistance) {
  // Sight radius 50 in a 900 x 600 torus: a pair across the edge is one group (10 apart the
  // short way round) but out of sight (890 apart straight across); a pair one above the
  // other 60 deep is one group without stereo but never in sight; a pair 49 apart on
  // both axes is in sight (a cube) but 69 apart, so no group.
  auto w = WorldOf({{5, 100, 1, 0}, {895, 100, 1, 0},
                    {300, 300, 1, 0, 0}, {300, 300, -1, 0, 60},
                    {600, 400, 1, 0}, {649, 449, 0, 1}},
                   1, 50);
  Measurer measurer;
  const Measures m = measurer.Measure(*w);
  EXPECT_EQ(m.Groups, 4);                 // {0,1} {2,3} {4} {5}
  EXPECT_EQ(m.SightGroups, 5);            // {4,5} and the rest alone
  EXPECT_NEAR(m.NeighboursMean, 2.0 / 6, 1e-12);
  EXPECT_NEAR(m.LocalAlignment, 0, 1e-12);  // 4 and 5 move at right angles
  // The group distance links groups on its own; the sight measures do not move with it.
  measurer.SetGroupDistance(70);
  const Measures wide = measurer.Measure(*w);
  EXPECT_EQ(wide.Groups, 3);
  EXPECT_EQ(wide.SightGroups, 5);
  measurer.SetGroupDistance(0);
  EXPECT_EQ(measurer.Measure(*w).Groups, 4);
}

}  // namespace
}  // namespace swarm
