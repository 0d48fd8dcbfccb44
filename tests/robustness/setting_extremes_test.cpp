// Every whole-number setting at both ends of the range swarm-batch --set accepts,
// alone and all together under each colour mode, through steps and full redraws.
// The sanitizer build runs these to show that no accepted value overflows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robustness/rig.h"
#include "ui/settings_registry.h"

namespace swarm::test {
namespace {

struct Bound {
  std::string name;
  int64_t lo, hi;
};

std::vector<Bound> IntegerSettings() {
  std::vector<Bound> all;
  for (const std::string& name : SettingNames()) {
    Bound b{name, 0, 0};
    if (IntegerSettingRange(name, &b.lo, &b.hi)) all.push_back(b);
  }
  return all;
}

void StepAndRedraw(Rig& rig) {
  rig.form.DoStep();
  rig.form.DoStep();
  rig.form.RedrawAllNow();
}

TEST(SettingExtremes, EachSettingAloneAtBothEnds) {
  const std::vector<Bound> settings = IntegerSettings();
  ASSERT_GT(settings.size(), 30u);
  for (const Bound& b : settings) {
    for (const int64_t v : {b.lo, b.hi}) {
      Rig rig(320, 240, 7);
      ASSERT_EQ(SetSettingByName(rig.w(), "Population", "5"), "");
      ASSERT_EQ(SetSettingByName(rig.w(), b.name, std::to_string(v)), "") << b.name;
      StepAndRedraw(rig);
      EXPECT_GE(rig.w().Population, kMinPopulation) << b.name << "=" << v;
      EXPECT_LE(rig.w().Population, kDefaultCapacity) << b.name << "=" << v;
    }
  }
}

TEST(SettingExtremes, AllAtOnceUnderEveryColourMode) {
  const std::vector<Bound> settings = IntegerSettings();
  for (int32_t colour = 0; colour <= 13; ++colour) {
    for (const bool high : {false, true}) {
      Rig rig(320, 240, 11);
      for (const Bound& b : settings) {
        const int64_t v = high ? b.hi : b.lo;
        ASSERT_EQ(SetSettingByName(rig.w(), b.name, std::to_string(v)), "") << b.name;
      }
      ASSERT_EQ(SetSettingByName(rig.w(), "ColorMode", std::to_string(colour)), "");
      ASSERT_EQ(SetSettingByName(rig.w(), "Population", "5"), "");
      for (const char* flag : {"Stereo3D", "TrackOn", "TrailsOn", "Agent0FollowsCursor"})
        ASSERT_EQ(SetSettingByName(rig.w(), flag, high ? "1" : "0"), "");
      StepAndRedraw(rig);
      EXPECT_EQ(rig.w().ColorMode, colour);
    }
  }
}

}  // namespace
}  // namespace swarm::test
