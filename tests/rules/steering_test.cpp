/*
 * Tests the shared steering helpers: the nearest-neighbour search, the sight cube of
 * GatherNeighbors, blending and steering to an average, SteerByOffset, and the two distance
 * measures. NearestNeighbor records its choice in NearestIndex and NearestDistance.
 * GatherNeighbors fills NeighborCount, SumDX and SumDY, and BlendWithOwnVelocity turns those into
 * AvgDX and AvgDY. SteerToAverage then applies the average, so the steering tests call these in
 * that order.
 */
#include "rules/steering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

#include "rules/rules_scene.h"
#include "support/case_name.h"

namespace swarm::test {
namespace {

constexpr Real kPi = std::numbers::pi_v<Real>;

struct NearestCase {
  std::vector<Real> distances;  // candidates 1, 2, ... at these distances along +x from agent 0
  int32_t expected;             // -1: the previous result stands
};
// Shown in test names and failures in place of the bytes of the case.
void PrintTo(const NearestCase& c, std::ostream* os) {
  *os << "distances";
  for (const Real d : c.distances) *os << " " << static_cast<double>(d);
  *os << ", nearest " << c.expected;
}


class NearestNeighborTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestNeighborTest, ChoosesByWholeNumberBound) {
  const NearestCase& c = GetParam();
  auto w = Scene(5);
  Put(*w, 0, 100, 100);
  for (size_t k = 0; k < c.distances.size(); ++k)
    Put(*w, static_cast<int32_t>(k + 1), 100 + c.distances[k], 100);
  // These planted values may be replaced by no candidate at or beyond 10000, which makes the
  // unchanged case visible.
  w->NearestIndex = 4;
  w->NearestDistance = 3.5;

  const int32_t got = NearestNeighbor(*w, 0);

  if (c.expected < 0) {
    EXPECT_EQ(got, 4);
    EXPECT_EQ(w->NearestDistance, 3.5);
  } else {
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(w->NearestIndex, c.expected);
    EXPECT_DOUBLE_EQ(w->NearestDistance, static_cast<double>(c.distances[c.expected - 1]));
  }
}

// Candidates are compared by the whole part of their distance, and a later one wins only if
// strictly smaller. So 4.8 and 4.2 both count as 4 and the first stays, 3.9 beats them, 5.9 holds
// against 5.0, and 6.0 loses to 5.0. A distance of 10000 is never accepted, yet the exact distance
// of the winner is what gets stored.
INSTANTIATE_TEST_SUITE_P(Cases, NearestNeighborTest,
                         ::testing::Values(NearestCase{{4.8L, 4.2L}, 1},        // same whole part: first wins
                                           NearestCase{{4.8L, 4.2L, 3.9L}, 3},  // smaller whole part wins
                                           NearestCase{{5.9L, 5.0L}, 1},        // 5 > 5.0 is false
                                           NearestCase{{6.0L, 5.0L}, 2},
                                           NearestCase{{9999.5L}, 1},    // just inside the bound
                                           NearestCase{{10000.0L}, -1},  // never chosen
                                           NearestCase{{10000.0L, 20000.0L}, -1}),
                         [](const auto& info) {
                           std::string name = "at";
                           for (Real d : info.param.distances) name += "_" + CaseName(d);
                           return name;
                         });

// Without Stereo3D depth is ignored, so agent 1 at the same x and y is at distance 0. With it,
// agent 1 is 5 away and agent 2 at 3 wins.
TEST(NearestNeighbor, DepthCountsOnlyInStereo) {
  auto w = Scene(5);
  Put(*w, 0, 100, 100, 0, 0, 50);
  Put(*w, 1, 100, 100, 0, 0, 55);  // same spot, 5 deeper
  Put(*w, 2, 103, 100, 0, 0, 50);  // 3 to the side, same depth
  EXPECT_EQ(NearestNeighbor(*w, 0), 1);
  EXPECT_EQ(w->NearestDistance, 0.0);
  w->Stereo3D = true;
  EXPECT_EQ(NearestNeighbor(*w, 0), 2);
  EXPECT_DOUBLE_EQ(w->NearestDistance, 3.0);
}

struct SightCase {
  Real dx, dy, dz;
  bool seen;
};
void PrintTo(const SightCase& c, std::ostream* os) {
  *os << "offset " << static_cast<double>(c.dx) << "," << static_cast<double>(c.dy) << "," << static_cast<double>(c.dz)
      << (c.seen ? " seen" : " unseen");
}


// Each offset is run once with Stereo3D off and once with it on.
class SightCubeTest : public ::testing::TestWithParam<std::tuple<SightCase, bool>> {};

// An offset of exactly the radius on any one axis hides the agent, and depth counts even when
// flat. By contrast 199.9 on two axes, about 283 in a straight line, is still seen, so the region
// is a cube. A seen agent adds its velocity (0.25, -0.5) to the sums.
TEST_P(SightCubeTest, StrictOnEveryAxisWithOrWithoutStereo) {
  const auto& [c, stereo] = GetParam();
  auto w = Scene(5);
  w->SightRadius = 200;
  w->Stereo3D = stereo;
  Put(*w, 0, 400, 400, 0, 0, 300);
  Put(*w, 3, 400 + c.dx, 400 + c.dy, 0.25L, -0.5L, 300 + c.dz);

  GatherNeighbors(*w, 0);

  EXPECT_EQ(w->NeighborCount, c.seen ? 1 : 0);
  EXPECT_EQ(w->SumDX, c.seen ? 0.25 : 0.0);
  EXPECT_EQ(w->SumDY, c.seen ? -0.5 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SightCubeTest,
    ::testing::Combine(::testing::Values(SightCase{200, 0, 0, false}, SightCase{0, -200, 0, false},
                                         SightCase{0, 0, 200, false}, SightCase{0, 0, -200, false},
                                         SightCase{199.5L, 199.5L, 199.5L, true},
                                         SightCase{-199.5L, -199.5L, -199.5L, true},
                                         SightCase{199.9L, -199.9L, 0, true}),  // a cube, not a ball
                       ::testing::Bool()),
    [](const auto& info) {
      const SightCase& c = std::get<0>(info.param);
      return CaseName("offset", c.dx, c.dy, c.dz, std::get<1>(info.param) ? "stereo" : "flat");
    });

// GatherNeighbors applies the depth limit even without stereo, while NearestNeighbor then ignores
// depth. So an agent 200 deeper at the same x and y is missed by the gather but found as nearest.
TEST(GatherNeighbors, DepthHidesAnAgentThatNearestNeighborStillFinds) {
  auto w = Scene(5);
  w->SightRadius = 200;
  Put(*w, 0, 400, 400, 0, 0, 100);
  Put(*w, 1, 400, 400, 1, 1, 300);
  GatherNeighbors(*w, 0);
  EXPECT_EQ(w->NeighborCount, 0);
  EXPECT_EQ(NearestNeighbor(*w, 0), 1);
}

TEST(Steering, BlendAndSteerHandComputed) {
  auto w = Scene(5);
  w->SightRadius = 200;
  w->Independence = 3;
  Put(*w, 0, 400, 400, 1, 0);
  Put(*w, 1, 410, 410, 0, 2);
  Put(*w, 2, 390, 420, 0, 1);
  Generator expected = w->Rng;
  expected.Next();  // Variance 0 still draws RandomInt(1)

  GatherNeighbors(*w, 0);
  BlendWithOwnVelocity(*w, 0);
  // (3 x own + sum) / (2 + 3): (3/5, 3/5).
  EXPECT_DOUBLE_EQ(w->AvgDX, 0.6);
  EXPECT_DOUBLE_EQ(w->AvgDY, 0.6);
  // SteerToAverage keeps the speed of 1 and takes the heading of (0.6, 0.6), a quarter of pi,
  // which gives sqrt(0.5) on each axis.
  SteerToAverage(*w, 0);

  const Agent& ag = w->AgentTable[0];
  EXPECT_NEAR(static_cast<double>(ag.DX), std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(static_cast<double>(ag.DY), std::sqrt(0.5), 1e-15);
  EXPECT_EQ(w->Rng.State, expected.State);
}

// With no neighbours and Independence 300, own (0, 1) blends to (0, 1), and the exact zero in x is
// replaced by 0.00001.
TEST(Steering, ExactZeroAverageBecomesTinyComponent) {
  auto w = Scene(5);
  w->Independence = 300;
  Put(*w, 0, 400, 400, 0, 1);
  GatherNeighbors(*w, 0);
  BlendWithOwnVelocity(*w, 0);
  EXPECT_EQ(w->AvgDX, 0.00001);
  EXPECT_DOUBLE_EQ(w->AvgDY, 1.0);

  // At rest with nothing to follow: turned to a quarter of pi, still at rest.
  Put(*w, 0, 400, 400, 0, 0);
  GatherNeighbors(*w, 0);
  BlendWithOwnVelocity(*w, 0);
  EXPECT_EQ(w->AvgDX, 0.00001);
  EXPECT_EQ(w->AvgDY, 0.00001);
  SteerToAverage(*w, 0);
  EXPECT_EQ(w->AgentTable[0].DX, 0);
  EXPECT_EQ(w->AgentTable[0].DY, 0);
}

// With Variance 200, SteerToAverage draws a value modulo 201 and turns (drawn - 100) thousandths
// of a radian from the average's heading, which is 0 here for (1, 0). The agent's own speed of 2
// is kept.
TEST(Steering, VariationIsTheDrawnThousandthsAroundTheHeading) {
  for (uint32_t seed : {1u, 2u, 3u, 99u}) {
    auto w = Scene(5);
    w->Rng.Seed(seed);
    w->Variance = 200;
    Put(*w, 0, 400, 400, 0, -2);
    w->AvgDX = 1;
    w->AvgDY = 0;
    Generator g = w->Rng;
    const int32_t drawn = static_cast<int32_t>(g.Next() % 201);

    SteerToAverage(*w, 0);

    const Agent& ag = w->AgentTable[0];
    EXPECT_NEAR(static_cast<double>(Heading(ag)), (drawn - 100) * 0.001, 1e-15) << seed;
    EXPECT_NEAR(static_cast<double>(Speed(ag)), 2.0, 1e-15);
  }
}

TEST(Steering, SteerByOffsetStandsForOneNeighbour) {
  auto w = Scene(5);
  w->Independence = 1;
  Put(*w, 0, 400, 400, 0, 3);
  SteerByOffset(*w, 0, -6, 0);
  EXPECT_EQ(w->NeighborCount, 1);
  EXPECT_EQ(w->SumDX, -6);
  EXPECT_EQ(w->SumDY, 0);
  // ((0 - 6) / 2, (3 + 0) / 2): heading atan2(1.5, -3), speed 3.
  EXPECT_NEAR(static_cast<double>(Heading(w->AgentTable[0])), std::atan2(1.5, -3.0), 1e-15);
  EXPECT_NEAR(static_cast<double>(Speed(w->AgentTable[0])), 3.0, 1e-15);
}

// DistanceToCursor truncates to whole pixels, 199.9 to 199 and 0.75 to 0, while DistanceBetween
// returns the exact Euclidean length.
TEST(Distances, CursorDistanceIsWholePixelsAgentDistanceIsNot) {
  auto w = Scene(5);
  w->CursorX = 100;
  w->CursorY = 100;
  Put(*w, 0, 100 + 199.9L, 100);
  Put(*w, 1, 100, 100 - 0.75L);
  EXPECT_EQ(DistanceToCursor(*w, 0), 199);
  EXPECT_EQ(DistanceToCursor(*w, 1), 0);
  EXPECT_DOUBLE_EQ(DistanceBetween(*w, 0, 1),
                   static_cast<double>(std::sqrt(199.9L * 199.9L + 0.75L * 0.75L)));
}

}  // namespace
}  // namespace swarm::test
