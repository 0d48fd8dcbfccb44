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
  // Far beyond float precision: the reduction must end and stay in range.
  const Colour c = SpectrumColor(3.0e9f, 500, 0);
  EXPECT_GE(c, 0);
  EXPECT_LE(c, 0xFFFFFF);
  EXPECT_EQ(SpectrumColor(1e30f, 7, 2), SpectrumColor(1e30f, 7, 2));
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

}  // namespace
}  // namespace swarm
