// The grid scans against the every-pair scans: same chosen agent, same
// distance, same count and bit-for-bit the same sums, on small hostile
// fixtures, on random crowds moving inside a step, and over whole steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/presenter.h"
#include "sim/neighbour_grid.h"
#include "rules/steering.h"
#include "step/step.h"
#include "support/recording_canvas.h"
#include "support/null_presenter.h"
#include "support/test_world.h"

namespace swarm {
namespace {

struct ScanResult {
  int32_t nearestIndex;
  double nearestDistance;
  int32_t neighborCount;
  double sumDX, sumDY;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSame(const ScanResult& fast, const ScanResult& ref, const std::string& where) {
  EXPECT_EQ(fast.nearestIndex, ref.nearestIndex) << where;
  EXPECT_TRUE(SameBits(fast.nearestDistance, ref.nearestDistance))
      << where << ": " << fast.nearestDistance << " vs " << ref.nearestDistance;
  EXPECT_EQ(fast.neighborCount, ref.neighborCount) << where;
  EXPECT_TRUE(SameBits(fast.sumDX, ref.sumDX)) << where << ": " << fast.sumDX << " vs " << ref.sumDX;
  EXPECT_TRUE(SameBits(fast.sumDY, ref.sumDY)) << where << ": " << fast.sumDY << " vs " << ref.sumDY;
}

// Both scans for self, as the step would run them, on the world as it is.
// The scratch values start from what the world holds, as they do in a step.
ScanResult Scan(World& w, int32_t self) {
  w.CurrentAgent = self;
  NearestNeighbor(w, self);
  GatherNeighbors(w, self);
  return {w.NearestIndex, w.NearestDistance, w.NeighborCount, w.SumDX, w.SumDY};
}

// Scans self with the grid (built now, as at the start of a step) and every
// pair, and checks they agree; returns the grid's result.
ScanResult CheckAgent(World& w, int32_t self, const std::string& where) {
  const int32_t savedIndex = w.NearestIndex;
  const double savedDistance = w.NearestDistance;
  w.BruteForceScan = true;
  const ScanResult ref = Scan(w, self);
  w.NearestIndex = savedIndex;
  w.NearestDistance = savedDistance;
  w.BruteForceScan = false;
  BeginStepScans(w);
  const ScanResult fast = Scan(w, self);
  EndStepScans(w);
  ExpectSame(fast, ref, where);
  return fast;
}

class FastScan : public ::testing::Test {
 protected:
  void SetUp() override {
    w = test::MakeWorld(900, 900, 3, 1);
    w->SightRadius = 200;
  }
  // Places agent i; velocities are distinct so every sum tells who was added.
  void Put(int32_t i, Real x, Real y, Real z = 0) {
    Agent& a = w->AgentTable[i];
    a.X = x, a.Y = y, a.Z = z;
    a.DX = 1.0L / (i + 3), a.DY = -1.0L / (i + 7);
  }
  void Crowd(int32_t n) {
    w->Population = n;
    for (int32_t i = 0; i < n; ++i) Put(i, 450, 450, 0);
  }
  std::unique_ptr<World> w;
};

TEST_F(FastScan, FirstOfTheSmallestWholeNumberDistanceWinsAcrossCells) {
  // 4.8 then 4.2 pixels away, in different cells: the first is chosen.
  Crowd(4);
  Put(0, 100, 100);
  Put(1, 104.8L, 100);
  Put(2, 100, 95.8L);
  Put(3, 300, 300);
  EXPECT_EQ(CheckAgent(*w, 0, "4.8 then 4.2").nearestIndex, 1);
  // Across a cell boundary (cells are 50 pixels here) with the later one nearer.
  Put(0, 49.5L, 10);
  Put(1, 56.2L, 10);  // 6.7 away, the next cell
  Put(2, 43.1L, 10);  // 6.4 away, the same cell
  EXPECT_EQ(CheckAgent(*w, 0, "boundary").nearestIndex, 1);
}

TEST_F(FastScan, BoundsOfTheSightCubeOnEachAxis) {
  const Real r = 200;
  const Real justIn = std::nextafter(r, Real{0});
  struct Case {
    const char* name;
    Real dx, dy, dz;
    int32_t count;
  };
  const Case cases[] = {
      {"exactly r on x", r, 0, 0, 0},
      {"exactly r on y", 0, -r, 0, 0},
      {"exactly r on depth", 0, 0, r, 0},
      {"just inside on all three", justIn, -justIn, justIn, 1},
      {"r - 0.5 on all three", r - 0.5L, r - 0.5L, -(r - 0.5L), 1},
      {"just beyond on x", std::nextafter(r, Real{1000}), 0, 0, 0},
  };
  for (const Case& c : cases) {
    Crowd(3);
    // At the origin, so the offsets are exact differences.
    Put(0, 0, 0, 0);
    Put(1, c.dx, c.dy, c.dz);
    Put(2, 890, 10, 0);
    EXPECT_EQ(CheckAgent(*w, 0, c.name).neighborCount, c.count) << c.name;
  }
}

TEST_F(FastScan, DepthCountsForTheCubeAlwaysAndForTheNearestOnlyInStereo) {
  Crowd(3);
  Put(0, 400, 400, 0);
  Put(1, 402, 400, 500);  // nearest in the plane, far in depth
  Put(2, 420, 400, 10);
  for (bool stereo : {false, true}) {
    w->Stereo3D = stereo;
    const ScanResult r = CheckAgent(*w, 0, stereo ? "stereo" : "flat");
    EXPECT_EQ(r.nearestIndex, stereo ? 2 : 1);
    EXPECT_EQ(r.neighborCount, 1);
  }
}

TEST_F(FastScan, UnusableCoordinatesAreScannedExactly) {
  const Real inf = std::numeric_limits<Real>::infinity();
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  const Real huge = 1e4000L;
  // Values beyond double range compare equal to each other in 80 bits: two
  // agents at the same huge depth are in each other's sight.
  struct Odd {
    const char* name;
    Real x, y, z;
  };
  const Real p30 = 1073741824.0L, p60 = 1152921504606846976.0L;
  const Odd odds[] = {{"nan x", nan, 400, 0},
                      {"inf y", 400, inf, 0},
                      {"huge depth", 401, 400, huge},
                      {"-huge x", -huge, 400, 0},
                      {"2^30 - 100", p30 - 100, 400, 0},  // usable, in sight of the next one
                      {"2^30 + 50", p30 + 50, 400, 0},
                      {"2^60", p60, 400, 0},  // doubles there are 256 apart
                      {"2^60 + 199", p60 + 199, 400, 0}};
  for (const Odd& self : odds) {
    for (const Odd& other : odds) {
      Crowd(5);
      Put(0, 400, 400, 0);
      Put(1, self.x, self.y, self.z);
      Put(2, other.x, other.y, other.z);
      Put(3, 405, 398, 0);
      Put(4, 401, 400, huge);
      for (bool stereo : {false, true}) {
        w->Stereo3D = stereo;
        const std::string where = std::string(self.name) + " / " + other.name + (stereo ? " stereo" : "");
        for (int32_t a = 0; a < 5; ++a) CheckAgent(*w, a, where + " agent " + std::to_string(a));
      }
    }
  }
}

TEST_F(FastScan, TenThousandPixelBoundAndThePreviousResultKept) {
  w = test::MakeWorld(16384, 16384, 3, 1);
  w->Population = 3;
  Put(0, 100, 100);
  Put(1, 10100, 100);  // exactly 10000 away: never chosen
  Put(2, 100, 20000);  // beyond the world
  w->NearestIndex = 2;
  w->NearestDistance = 123.5;
  ScanResult r = CheckAgent(*w, 0, "none qualifies");
  EXPECT_EQ(r.nearestIndex, 2);
  EXPECT_EQ(r.nearestDistance, 123.5);
  Put(1, 10099.99L, 100);
  r = CheckAgent(*w, 0, "just under 10000");
  EXPECT_EQ(r.nearestIndex, 1);
}

// Random crowds, some piled on one spot, some off the world, with each agent
// moving right after its scans the way the step moves it (jumps included,
// some to where only the exact test can follow).
TEST_F(FastScan, RandomCrowdsMovingInsideAStep) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    w = test::MakeWorld(1200, 700, 3, seed);
    w->Population = 300;
    w->SightRadius = 1 + RandomInt(*w, 400);
    w->Stereo3D = seed % 3 == 0;
    auto coord = [&](int32_t span) -> Real {
      // Whole pixels, halves and arbitrary fractions, so ties and boundaries occur.
      const int32_t kind = RandomInt(*w, 3);
      const Real v = RandomInt(*w, span + 400) - 200;
      return kind == 0 ? v : kind == 1 ? v + 0.5L : v + RandomInt(*w, 1000) / 997.0L;
    };
    for (int32_t i = 0; i < w->Population; ++i) {
      if (i % 7 == 0) {
        Put(i, 300, 300, 100);
      } else {
        Put(i, coord(1200), coord(700), coord(700));
      }
    }
    auto refWorld = std::make_unique<World>(*w);
    World& ref = *refWorld;
    ref.BruteForceScan = true;
    w->BruteForceScan = false;
    BeginStepScans(*w);
    for (int32_t a = 0; a < w->Population; ++a) {
      const ScanResult fast = Scan(*w, a);
      ExpectSame(fast, Scan(ref, a), "seed " + std::to_string(seed) + " agent " + std::to_string(a));
      // The move: mostly small steps, sometimes a jump across the world or
      // out of reach of any double.
      const int32_t jump = RandomInt(*w, 40);
      const Real x = jump == 0   ? std::numeric_limits<Real>::quiet_NaN()
                     : jump == 1 ? 1e4000L
                     : jump < 8  ? coord(1200)
                                 : w->AgentTable[a].X + RandomInt(*w, 7) - 3;
      const Real y = w->AgentTable[a].Y + RandomInt(*w, 7) - 3;
      Put(a, x, y, w->AgentTable[a].Z);
      ref.AgentTable[a] = w->AgentTable[a];
    }
    EndStepScans(*w);
  }
}

// Whole steps of every rule that scans, in bounded and infinite space, grid
// against every pair: the agent tables stay identical bit for bit.
TEST(FastScanSteps, StepsOfTheScanningRulesMatchEveryPair) {
  for (int32_t rule : {1, 2, 5, 8, 9, 12, 14}) {
    for (int32_t space : {0, 2}) {
      auto fast = test::MakeWorld(900, 600, 200, 77);
      fast->RuleIndex = rule;
      fast->SpaceMode = space;
      fast->SightRadius = 120;
      fast->Variance = 50;
      auto refWorld = std::make_unique<World>(*fast);
      World& ref = *refWorld;
      ref.BruteForceScan = true;
      test::RecordingCanvas canvas;
      canvas.record = false;
      test::NullPresenter presenter;
      for (int step = 0; step < 60; ++step) {
        StepWorld(*fast, canvas, presenter);
        StepWorld(ref, canvas, presenter);
      }
      for (int32_t i = 0; i < fast->Population; ++i) {
        const Agent& a = fast->AgentTable[i];
        const Agent& b = ref.AgentTable[i];
        ASSERT_TRUE(std::memcmp(&a.X, &b.X, 10) == 0 && std::memcmp(&a.Y, &b.Y, 10) == 0 &&
                    std::memcmp(&a.DX, &b.DX, 10) == 0 && std::memcmp(&a.DY, &b.DY, 10) == 0 &&
                    a.Color == b.Color)
            << "rule " << rule << " space " << space << " agent " << i;
      }
      EXPECT_EQ(fast->NearestIndex, ref.NearestIndex);
      EXPECT_EQ(fast->NeighborCount, ref.NeighborCount);
    }
  }
}

// A large world: more slots than the default table and a grid of more than 128
// cells a side, the sight and nearest scans of every agent over whole steps.
TEST(FastScanSteps, ALargeWorldMatchesEveryPair) {
  for (int32_t rule : {2, 8}) {
    auto fast = test::MakeWorld(16384, 4096, 4000, 5, 20000);
    ASSERT_EQ(fast->SlotCount(), 20000);
    ASSERT_GT(fast->Grid.Side, 128);
    fast->RuleIndex = rule;
    fast->SightRadius = 400;
    auto refWorld = std::make_unique<World>(*fast);
    World& ref = *refWorld;
    ref.BruteForceScan = true;
    test::RecordingCanvas canvas;
    canvas.record = false;
    test::NullPresenter presenter;
    for (int step = 0; step < 3; ++step) {
      StepWorld(*fast, canvas, presenter);
      StepWorld(ref, canvas, presenter);
    }
    for (int32_t i = 0; i < fast->Population; ++i) {
      const Agent& a = fast->AgentTable[i];
      const Agent& b = ref.AgentTable[i];
      ASSERT_TRUE(std::memcmp(&a.X, &b.X, 10) == 0 && std::memcmp(&a.Y, &b.Y, 10) == 0 &&
                  std::memcmp(&a.DX, &b.DX, 10) == 0 && std::memcmp(&a.DY, &b.DY, 10) == 0)
          << "rule " << rule << " agent " << i;
    }
    if (rule == 2) EXPECT_GT(fast->MaxNeighborCount, 10) << "the crowd is dense enough to test the sight scan";
  }
}

}  // namespace
}  // namespace swarm
