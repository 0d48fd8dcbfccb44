#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sim/world.h"
#include "support/test_world.h"

namespace swarm {
namespace {

TEST(Generator, FirstValuesForKnownSeeds) {
  // Values of the LCG worked out by hand: state = t * 22695477 + 1 (mod 2^32),
  // then state = state * 22695477 + 1 (mod 2^64), value = bits 32..62.
  World w;
  w.Rng.Seed(1);
  for (uint32_t expected : {119927u, 950081144u, 759785117u, 1840109577u, 702887796u}) {
    EXPECT_EQ(w.Rng.Next(), expected);
  }
  w.Rng.Seed(12345);
  EXPECT_EQ(RandomInt(w, 1000000000), 5298941);
  EXPECT_EQ(RandomInt(w, 1000), 781822323 % 1000);
  EXPECT_EQ(RandomInt(w, 7), 2110127236 % 7);
}

TEST(Generator, ZeroAndOneDoNotMisbehave) {
  World w;
  w.Rng.Seed(7);
  const uint64_t before = w.Rng.State;
  EXPECT_EQ(RandomInt(w, 0), 0);
  EXPECT_EQ(w.Rng.State, before) << "RandomInt(0) must not draw";
  for (int i = 0; i < 50; ++i) EXPECT_EQ(RandomInt(w, 1), 0);
  EXPECT_NE(w.Rng.State, before);
}

TEST(WrapIndex, GoesRoundTheRing) {
  World w;
  w.Population = 300;
  EXPECT_EQ(WrapIndex(w, 300), 0);
  EXPECT_EQ(WrapIndex(w, -1), 299);
  EXPECT_EQ(WrapIndex(w, 5), 5);
}

TEST(Trunc, DefinedForEveryInput) {
  constexpr Real inf = std::numeric_limits<Real>::infinity();
  EXPECT_EQ(TruncToInt64(-0.7L), 0);
  EXPECT_EQ(TruncToInt64(2.9L), 2);
  EXPECT_EQ(TruncToInt64(-2.9L), -2);
  EXPECT_EQ(TruncToInt64(std::nanl("")), 0);
  EXPECT_EQ(TruncToInt64(inf), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TruncToInt64(-inf), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(TruncToInt64(1e30L), std::numeric_limits<int64_t>::max());
  // Drawing keeps the low 32 bits of the 64-bit value.
  EXPECT_EQ(TruncToInt32(4294967296.0L + 5), 5);
  EXPECT_EQ(TruncToInt32(-3.5L), -3);
}

TEST(Reset, PlacesEveryLiveAgentInItsRanges) {
  auto w = test::MakeWorld(900, 600, 700, 99);
  EXPECT_EQ(w->IterationCount, 0);
  for (int i = 0; i < 700; ++i) {
    const Agent& a = w->AgentTable[i];
    EXPECT_EQ(a.Tag, i);
    EXPECT_EQ(a.Color, kWhite);
    EXPECT_GE(a.X, -1);
    EXPECT_LE(a.X, 898);
    EXPECT_GE(a.Y, -1);
    EXPECT_LE(a.Y, 598);
    for (Real v : {a.DX, a.DY, a.DZ}) {
      EXPECT_GE(v, -1.0L);
      EXPECT_LE(v, 0.998L + 1e-12L);
      // Steps of 0.002.
      const Real k = (v + 1.0L) / 0.002L;
      EXPECT_NEAR(k, std::round(k), 1e-6);
    }
    EXPECT_EQ(a.PrevX, a.X);
    EXPECT_EQ(a.SpacingNow, 100.0L);
    EXPECT_TRUE(a.Sex == 0 || a.Sex == 1);
    EXPECT_EQ(a.Alive, 1);
  }
  // Slots beyond the population are never touched.
  EXPECT_EQ(w->AgentTable[700].X, 0);
  EXPECT_EQ(w->AgentTable[999].Tag, 0);
}

TEST(Reset, SameSeedSamePopulation) {
  auto a = test::MakeWorld(900, 900, 50, 4242);
  auto b = test::MakeWorld(900, 900, 50, 4242);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(a->AgentTable[i].X, b->AgentTable[i].X);
    EXPECT_EQ(a->AgentTable[i].DZ, b->AgentTable[i].DZ);
  }
}

TEST(StartUp, BodiesAndCornersFollowTheScreen) {
  World w;
  PlaceWorld(w, 1920, 1080);
  EXPECT_EQ(w.SunX, 960);
  EXPECT_EQ(w.CursorY, 540);
  EXPECT_EQ(w.TwinSunA.X, 768);
  EXPECT_EQ(w.TwinSunB.X, 1152);
  EXPECT_EQ(w.RepulsorX[3], 1900);
  EXPECT_EQ(w.RepulsorY[2], 1060);
  // The markers start on the sun's positive x axis.
  EXPECT_NEAR(static_cast<double>(w.OrbitMarkerA.X), 960 + 1080 * 0.11395, 1e-9);
  EXPECT_NEAR(static_cast<double>(w.OrbitMarkerB.Y), 540, 1e-9);
}

}  // namespace
}  // namespace swarm
