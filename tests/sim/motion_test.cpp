/*
 * Tests MoveAgent followed by CommitMove across space modes 0 to 2 and the re-entering modes 3 to
 * 5, then depth movement and the bounce off obstacles. Each move is followed by the commit, which
 * the tests expect to copy the new position into PrevX.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "sim/motion.h"
#include "support/test_world.h"

namespace swarm {
namespace {

// A move as the step makes it, the position remembered afterwards.
void Move(World& w, int32_t a) {
  MoveAgent(w, a);
  CommitMove(w, a);
}

struct EdgeCase {
  const char* name;
  int32_t space;
  Real x, dx;      // before the move, along x (y stays well inside)
  Real wantX, wantDX;
};
// Shown in test names and failures in place of the bytes of the case.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }


// The world is 900 wide in every case.
const EdgeCase kEdges[] = {
    {"bounded reverses outside", 0, 899.4L, 1, 900.4L, -1},
    {"bounded keeps at the wall", 0, 899, 1, 900, 1},
    {"bounded far outside flips again", 0, 1500, -1, 1499, 1},
    {"bounded below zero", 0, 0.2L, -0.5L, -0.3L, 0.5L},
    {"toroidal drops overshoot", 0 + 1, 900, 0.7L, 0, 0.7L},
    {"toroidal below zero", 1, 0.2L, -0.5L, 900, -0.5L},
    {"toroidal exactly at edge stays", 1, 899, 1, 900, 1},
    {"toroidal far outside", 1, -5000, 1, 900, 1},
    {"infinite lets it go", 2, 899, 5, 904, 5},
};

class SpaceEdges : public ::testing::TestWithParam<EdgeCase> {};

// Bounded space moves the agent, then reverses DX only when it ends strictly outside 0 to 900,
// leaving the position where it landed. Toroidal space sends anything past 900 to 0 and anything
// below 0 to 900, keeping exactly 900. Infinite space never steps in.
TEST_P(SpaceEdges, MovesAndMeetsTheEdge) {
  const EdgeCase& c = GetParam();
  auto w = test::MakeWorld(900, 900, 3, 1);
  w->SpaceMode = c.space;
  Agent& a = w->AgentTable[0];
  a.X = c.x;
  a.DX = c.dx;
  a.Y = 450;
  a.DY = 0;
  Move(*w, 0);
  EXPECT_EQ(a.X, c.wantX);
  EXPECT_EQ(a.DX, c.wantDX);
  EXPECT_EQ(a.PrevX, a.X) << "the position is remembered after the move";
}

INSTANTIATE_TEST_SUITE_P(AllSpaces, SpaceEdges, ::testing::ValuesIn(kEdges),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// From 899.4 the agent lands at 900.4 and reverses. The next move, starting outside, brings it
// back to 899.4 instead of flipping again.
TEST(Motion, BoundedReturnsFromJustOutside) {
  auto w = test::MakeWorld(900, 900, 3, 1);
  w->SpaceMode = 0;
  Agent& a = w->AgentTable[0];
  a.X = 900.4L - 1;
  a.DX = 1;
  Move(*w, 0);  // lands at 900.4, outside: reversed
  Move(*w, 0);
  EXPECT_NEAR(static_cast<double>(a.X), 899.4, 1e-12);
}

// Without stereo, Z stays at 899 despite DZ 5. With stereo it reaches 904 and wraps to 0.
TEST(Motion, DepthMovesOnlyInStereo) {
  auto w = test::MakeWorld(900, 900, 3, 1);
  Agent& a = w->AgentTable[0];
  a.Z = 899;
  a.DZ = 5;
  Move(*w, 0);
  EXPECT_EQ(a.Z, 899);
  w->Stereo3D = true;
  Move(*w, 0);
  EXPECT_EQ(a.Z, 0) << "toroidal depth wraps in stereo";
}

// Crossing the edge in modes 3 to 5 adds one to EvolvedCount and keeps Z. Mode 3 re-enters with a
// random DX in [-2.5, 2.495] and X at most 898. Modes 4 and 5 put the agent at SunX, 50 to SunY +
// 50 below the sun, with DY 0. DX is then 0, -1 or -2 in mode 4 and minus LaunchSpeed in mode 5.
TEST(Motion, EvolveSpacesReenterAndCount) {
  auto w = test::MakeWorld(900, 900, 9, 3);
  for (int32_t space : {3, 4, 5}) {
    w->SpaceMode = space;
    w->EvolvedCount = 0;
    Agent& a = w->AgentTable[1];
    a.X = 899.5L;
    a.Y = 10;
    a.DX = 2;
    a.DY = 0;
    const Real z = a.Z;
    Move(*w, 1);
    EXPECT_EQ(w->EvolvedCount, 1) << space;
    EXPECT_EQ(a.Z, z);
    if (space == 3) {
      EXPECT_GE(a.DX, -2.5L);
      EXPECT_LE(a.DX, 2.495L);
      EXPECT_LE(a.X, 898);
    } else {
      EXPECT_EQ(a.X, w->SunX);
      EXPECT_GE(a.Y, w->SunY + 50);
      EXPECT_LT(a.Y, 2 * w->SunY + 50);
      EXPECT_EQ(a.DY, 0);
      if (space == 4) {
        EXPECT_TRUE(a.DX == 0 || a.DX == -1 || a.DX == -2) << a.DX;
      } else {
        EXPECT_EQ(a.DX, -w->LaunchSpeed);
      }
    }
    // A newcomer's thin line has zero length.
    EXPECT_EQ(a.PrevX, a.X);
  }
}

// The obstacle spans x 100 to 300 and y 100 to 200. A component flips only when the agent is
// strictly within 10 inside that edge: 100 and 110 leave DX alone, while 101, 299 and y 105 flip,
// and a corner flips both.
TEST(Obstacles, BandInsideEachEdgeReverses) {
  auto w = test::MakeWorld(900, 900, 3, 1);
  w->Obstacles[0] = {100, 100, 200, 100, true};
  Agent& a = w->AgentTable[0];
  struct Case {
    Real x, y;
    bool flipX, flipY;
  } cases[] = {
      {101, 150, true, false},   // inside the left band
      {100, 150, false, false},  // exactly on the edge
      {110, 150, false, false},  // exactly 10 inside
      {299, 150, true, false},   // right band
      {150, 105, false, true},   // top band
      {105, 105, true, true},    // corner: both
      {150, 150, false, false},  // deep inside
  };
  for (const Case& c : cases) {
    a.X = c.x;
    a.Y = c.y;
    a.DX = 2;
    a.DY = 3;
    BounceOffObstacles(*w, 0);
    EXPECT_EQ(a.DX, c.flipX ? -2 : 2) << c.x << "," << c.y;
    EXPECT_EQ(a.DY, c.flipY ? -3 : 3) << c.x << "," << c.y;
  }
  w->Obstacles[0].Visible = false;
  a.X = 101;
  a.Y = 150;
  BounceOffObstacles(*w, 0);
  EXPECT_EQ(a.DX, 2) << "a hidden obstacle affects nobody";
}

}  // namespace
}  // namespace swarm
