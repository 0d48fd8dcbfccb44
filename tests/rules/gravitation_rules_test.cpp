#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "rules/bodies.h"
#include "rules/rules.h"
#include "rules/rules_scene.h"
#include "support/case_name.h"

namespace swarm::test {
namespace {

// A 900 x 900 world (sun, cursor and centre at 450, 450) with the field at 1000.
std::unique_ptr<World> Field() {
  auto w = Scene(5);
  w->Gravitation = 1000;
  return w;
}

TEST(Rule16, PullsTowardsTheCursorByGOverRSquared) {
  auto w = Field();
  Put(*w, 0, 550, 450, 0.3L, 0.2L);
  RunRule(*w, 16, 0);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[0].DX), 0.3 - 0.1, 1e-15);
  EXPECT_EQ(w->AgentTable[0].DY, 0.2L);
}

TEST(Rule17, TheCentreRepulsorDominates) {
  auto w = Field();
  Put(*w, 0, 550, 450, 0, 0);
  RunRule(*w, 17, 0);
  // 0.1 x 1000 / 100^2 from the centre; the corners together add less than 0.0001.
  EXPECT_NEAR(static_cast<double>(w->AgentTable[0].DX), 0.01, 1e-4);
  EXPECT_GT(w->AgentTable[0].DX, 0.0099L);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[0].DY), 0.0, 1e-15);  // corners cancel in y
}

struct SystemCase {
  int32_t rule;
  double marsMass, jupiterMass;
};
// Shown in test names and failures in place of the bytes of the case.
void PrintTo(const SystemCase& c, std::ostream* os) { *os << "rule " << c.rule << ", masses " << c.marsMass << " and " << c.jupiterMass; }


class SystemRulesTest : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemRulesTest, PlanetsPullOnlyTheAsteroids) {
  const SystemCase& c = GetParam();
  auto w = Field();
  Put(*w, 0, 450, 600, 0.5L, 0);   // Mars, 150 below the sun
  Put(*w, 1, 350, 550, 0, 0.25L);  // Jupiter
  Put(*w, 2, 450, 550, 0, 0);      // 100 below the sun, 50 above Mars, 100 right of Jupiter
  RunRule(*w, c.rule, 2);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[2].DX), -0.1 * c.jupiterMass, 1e-15);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[2].DY), -0.1 + 0.4 * c.marsMass, 1e-15);

  // Mars, with Jupiter 111.8 away, feels the sun alone: 1000 / 150^2 upwards.
  RunRule(*w, c.rule, 0);
  EXPECT_EQ(w->AgentTable[0].DX, 0.5L);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[0].DY), -1000.0 / (150 * 150), 1e-15);
  // Jupiter likewise: its x term is the sun's alone.
  RunRule(*w, c.rule, 1);
  const Real r = std::sqrt(100.0L * 100 + 100.0L * 100);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[1].DX), static_cast<double>(1000 * 100 / (r * r * r)), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemRulesTest,
                         ::testing::Values(SystemCase{20, 0.1, 0.3},
                                           SystemCase{21, 3.226836276e-7, 0.0007195616107787}),
                         [](const auto& info) { return CaseName("rule", info.param.rule); });

TEST(Rule22, FallsOnlyAboveTheBottomBand) {
  struct Case {
    Real y;
    double gain;
  };
  for (const Case& c : {Case{800, 0.1}, Case{889, 1000.0 / 121}, Case{890, 0}, Case{900, 0}, Case{950, 0}}) {
    auto w = Field();
    Put(*w, 0, 300, c.y, 0.2L, 0.5L);
    RunRule(*w, 22, 0);
    EXPECT_NEAR(static_cast<double>(w->AgentTable[0].DY), 0.5 + c.gain, 1e-15) << static_cast<double>(c.y);
    EXPECT_EQ(w->AgentTable[0].DX, 0.2L);
  }
}

// An agent exactly on a body gets no pull from it (there is no direction),
// the other bodies still act, and nothing turns into NaN or infinity.
TEST(GravitationOnABody, ThatBodyIsSkipped) {
  auto w = Field();
  Put(*w, 0, 450, 450, 0.3L, 0.2L);  // on the cursor and the sun
  RunRule(*w, 16, 0);
  EXPECT_EQ(w->AgentTable[0].DX, 0.3L);
  EXPECT_EQ(w->AgentTable[0].DY, 0.2L);
  RunRule(*w, 18, 0);
  EXPECT_EQ(w->AgentTable[0].DX, 0.3L);
  RunRule(*w, 17, 0);  // on the centre repulsor: the four corners cancel
  EXPECT_NEAR(static_cast<double>(w->AgentTable[0].DX), 0.3, 1e-15);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[0].DY), 0.2, 1e-15);

  w->Gravitation = 0;  // 0 / 0 as well
  RunRule(*w, 16, 0);
  EXPECT_TRUE(std::isfinite(w->AgentTable[0].DX));
  EXPECT_TRUE(std::isfinite(w->AgentTable[0].DY));

  w->Gravitation = 1000;
  Put(*w, 0, 450, 600);        // Mars
  Put(*w, 1, 350, 550);        // Jupiter
  Put(*w, 2, 450, 600, 0, 0);  // asteroid on Mars
  RunRule(*w, 20, 2);
  const Real r = std::sqrt(100.0L * 100 + 50.0L * 50);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[2].DX), static_cast<double>(-300 * 100 / (r * r * r)), 1e-15);
  EXPECT_NEAR(static_cast<double>(w->AgentTable[2].DY),
              static_cast<double>(-1000.0L / (150 * 150) - 300 * 50 / (r * r * r)), 1e-15);

  Put(*w, 2, 350, 550, 0, 0);  // on Jupiter
  for (int k = 0; k < 3; ++k) RunRule(*w, 21, 2);
  EXPECT_TRUE(std::isfinite(w->AgentTable[2].DX));
  EXPECT_TRUE(std::isfinite(w->AgentTable[2].DY));
}

TEST(PlaceMarsAndJupiter, BelowTheSunMovingLeft) {
  auto w = Scene(5);
  PlaceMarsAndJupiter(*w);
  const Agent& mars = w->AgentTable[0];
  const Agent& jupiter = w->AgentTable[1];
  EXPECT_EQ(mars.X, 450);
  EXPECT_NEAR(static_cast<double>(mars.Y), 500 + 450 * 0.1357142857142857, 1e-12);
  EXPECT_EQ(mars.PrevX, mars.X);
  EXPECT_EQ(mars.PrevY, mars.Y);
  EXPECT_EQ(mars.DX, -2.844L);
  EXPECT_EQ(mars.DY, 0);
  EXPECT_EQ(jupiter.X, 450);
  EXPECT_NEAR(static_cast<double>(jupiter.Y), 500 + 450 * 0.6871428571428572, 1e-12);
  EXPECT_EQ(jupiter.PrevY, jupiter.Y);
  EXPECT_EQ(jupiter.DX, -1.54L);
  EXPECT_EQ(jupiter.DY, 0);
}

}  // namespace
}  // namespace swarm::test
