#include <gtest/gtest.h>

#include "render/colour_schemes.h"
#include "support/test_world.h"

namespace swarm {
namespace {

struct SpectrumCase {
  float value, range;
  int32_t band;
  Colour want;
};

TEST(SpectrumColor, Examples) {
  const SpectrumCase cases[] = {
      {250, 500, 0, 0x00FF80},  {350, 500, 0, 0x0018FF},  {100, 500, 0, 0xFF6600},
      {0, 500, 0, 0xE60000},    {500, 500, 0, 0xFFFFFF},  {550, 500, 0, 0xE60000},
      {1001, 500, 0, 0xE60000}, {250, 500, 3, 0x7FFF00},  {0, 300, 7, 0xFFFFFF},
      {299, 300, 7, 0xFFFDFF},  {300, 628, 0, 0x00FF58},  {-50, 500, 0, 0xE60000},
      {7, 0, 0, 0xFFFFFF},  // a zero range counts as 1: 7 reduces to 1, the top of the spectrum
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpectrumColor(c.value, c.range, c.band), c.want)
        << c.value << " / " << c.range << " band " << c.band;
  }
}

TEST(SpectrumColor, HugeValuesStillReduce) {
  // Far beyond float precision: the reduction must end where float subtraction does.
  // From 3e9 each subtraction of 500 rounds to 512 or 256, and 348 is left:
  // 1247 of 1792, red with green 31.
  EXPECT_EQ(SpectrumColor(3.0e9f, 500, 0), 0x001FFF);
  // 1e30f leaves 1 by 7: band 2 at 255/7 + 256, so green 36 under full blue.
  EXPECT_EQ(SpectrumColor(1e30f, 7, 2), 0xFF2400);
}

TEST(GrayColor, Examples) {
  EXPECT_EQ(GrayColor(250, 500), 0x7F7F7F);
  EXPECT_EQ(GrayColor(500, 500), 0xFFFFFF);
  EXPECT_EQ(GrayColor(1200, 500), 0x656565);
  EXPECT_EQ(GrayColor(-14, 628), 0xFBFBFB);
  EXPECT_EQ(GrayColor(300, 628), 0x797979);
}

TEST(Schemes, NeighbourSchemeAfterResetUsesRangeOne) {
  auto w = test::MakeWorld(900, 900, 5, 1);
  w->ColorMode = 9;
  w->MaxNeighborCount = 0;
  w->NeighborCount = 3;
  EXPECT_EQ(SchemeColour(*w, 0), 0xFFFFFF);
  w->NeighborCount = 0;
  EXPECT_EQ(SchemeColour(*w, 0), 0xE60000);
}

TEST(Schemes, DirectionOfAnAgentAtRest) {
  auto w = test::MakeWorld(900, 900, 5, 1);
  w->AgentTable[0].DX = 0;
  w->AgentTable[0].DY = 0;
  w->ColorMode = 7;
  EXPECT_EQ(SchemeColour(*w, 0), 0x00FF58);
  w->ColorMode = 8;
  EXPECT_EQ(SchemeColour(*w, 0), 0x797979);
}

TEST(Schemes, TagAndTimeSchemes) {
  auto w = test::MakeWorld(900, 900, 500, 1);
  w->ColorMode = 12;
  EXPECT_EQ(SchemeColour(*w, 250), SpectrumColor(250, 500, 0));
  w->ColorMode = 5;
  w->ColorClock = 10;
  EXPECT_EQ(SchemeColour(*w, 3), SpectrumColor(25, 500, 0));
  w->ColorMode = 0;
  w->AgentTable[3].Color = 0x010203;
  EXPECT_EQ(SchemeColour(*w, 3), 0x010203);
}

// The schemes the other tests leave out, each fed from its own input: agent 3 moves
// at speed 5 (3, 4), the colour clock stands at 123, two of eight neighbours are seen.
TEST(Schemes, EachSchemeReadsItsOwnInput) {
  auto w = test::MakeWorld(900, 900, 500, 1);
  w->ColorRange = 500;
  w->SpectrumBand = 3;
  w->ColorClock = 123;
  w->NeighborCount = 2;
  w->MaxNeighborCount = 8;
  Agent& a = w->AgentTable[3];
  a.DX = 3;
  a.DY = 4;
  a.Tag = 3;
  struct Case {
    int32_t mode;
    Colour want;
  };
  const Case cases[] = {
      {1, SpectrumColor(1550, 500, 3)},  // speed x 300 + 50, in the chosen band
      {2, GrayColor(1550, 500)},
      {3, SpectrumColor(123, 500, 3)},  // the clock
      {4, GrayColor(123, 500)},
      {6, GrayColor(138, 500)},  // tag x 5 + clock
      {10, GrayColor(2, 8)},     // neighbours seen of the most seen
      {13, GrayColor(3, 500)},   // tag of the population
  };
  for (const Case& c : cases) {
    w->ColorMode = c.mode;
    EXPECT_EQ(SchemeColour(*w, 3), c.want) << "mode " << c.mode;
  }
  // The inputs above are far enough apart that no two schemes could be mistaken.
  EXPECT_EQ(GrayColor(1550, 500), 0x171717);
  EXPECT_EQ(GrayColor(138, 500), 0x464646);
  EXPECT_EQ(GrayColor(2, 8), 0x3F3F3F);
}

}  // namespace
}  // namespace swarm
