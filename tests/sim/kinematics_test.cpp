/*
 * Checks Speed, Heading, SetSpeed and SetHeading on bare Agents. Heading is atan2 of the velocity,
 * or 0 at rest, and each setter keeps the other quantity.
 */
#include "sim/kinematics.h"

#include <gtest/gtest.h>

#include <numbers>

namespace swarm {
namespace {

constexpr Real kPi = std::numbers::pi_v<Real>;

TEST(SpeedAndHeading, HeadingIsZeroAtRestElseAtan2) {
  Agent a;
  EXPECT_EQ(Heading(a), 0);
  a.DX = -1;
  EXPECT_EQ(Heading(a), kPi);
  a.DX = 0;
  a.DY = -2;
  EXPECT_EQ(Heading(a), -kPi / 2);
}

TEST(SpeedAndHeading, SetKeepsTheOtherQuantity) {
  Agent ag;
  EXPECT_EQ(Heading(ag), 0);
  SetSpeed(ag, 2);  // at rest: along +x
  EXPECT_EQ(ag.DX, 2);
  EXPECT_EQ(ag.DY, 0);

  ag.DX = 3;
  ag.DY = 4;
  // (3, 4) has speed 5, which must be kept when the heading turns to pi/2.
  SetHeading(ag, kPi / 2);
  EXPECT_NEAR(static_cast<double>(ag.DX), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(ag.DY), 5.0, 1e-15);
  SetSpeed(ag, -1);  // a negative speed reverses
  EXPECT_NEAR(static_cast<double>(ag.DY), -1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(Speed(ag)), 1.0, 1e-15);
}

}  // namespace
}  // namespace swarm
