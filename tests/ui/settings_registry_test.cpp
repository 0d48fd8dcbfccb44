// Settings by name, as swarm-batch --set uses them: every value is read exactly,
// in any locale, and a value outside the setting's range is refused naming it.
#include "ui/settings_registry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>

namespace swarm {
namespace {

TEST(SettingsRegistry, AcceptsTheBoundsAndRefusesWhatLiesBeyond) {
  auto w = std::make_unique<World>();
  for (const std::string& name : SettingNames()) {
    int64_t lo = 0, hi = 0;
    if (!IntegerSettingRange(name, &lo, &hi)) continue;
    for (const int64_t v : {lo, hi}) {
      EXPECT_EQ(SetSettingByName(*w, name, std::to_string(v)), "") << name << "=" << v;
    }
    for (const int64_t v : {lo - 1, hi + 1}) {
      const std::string error = SetSettingByName(*w, name, std::to_string(v));
      EXPECT_NE(error.find(name + "=" + std::to_string(v)), std::string::npos) << error;
      EXPECT_NE(error.find(RangeDescription(*FindParameter(name))), std::string::npos) << error;
    }
  }
}

TEST(SettingsRegistry, SetsTheNamedFieldAndLeavesItOnAnError) {
  auto w = std::make_unique<World>();
  struct Case {
    const char* name;
    const char* value;
    bool ok;
  };
  const Case cases[] = {
      {"MeasureRadius", "750", true},
      {"MeasureRadius", "2147483647", false},
      {"MeasureRadius", "-2147483648", false},
      {"SpectrumBand", "7", true},
      {"SpectrumBand", "2147483647", false},
      {"Population", "1", false},  // below the smallest population a file can hold
      {"RuleIndex", "-1", false},
      {"IterationCount", "2147483647", true},
      {"IterationCount", "2147483648", false},
      {"EvolvedCount", "-2147483648", true},
      {"Gravitation", "0.5", true},
      {"Gravitation", "0,5", false},
      {"Gravitation", "inf", false},
      {"Gravitation", "nan", false},
      {"Gravitation", "", false},
      {"TrailsOn", "true", true},
      {"TrailsOn", "2", false},
      {"NoSuchSetting", "1", false},
  };
  for (const Case& c : cases) {
    const std::string error = SetSettingByName(*w, c.name, c.value);
    EXPECT_EQ(error.empty(), c.ok) << c.name << "=" << c.value << ": " << error;
  }
  // Each accepted value landed in its own field; the refused ones changed nothing.
  EXPECT_EQ(w->MeasureRadius, 750);
  EXPECT_EQ(w->SpectrumBand, 7);
  EXPECT_EQ(w->Population, World().Population);
  EXPECT_EQ(w->RuleIndex, World().RuleIndex);
  EXPECT_EQ(w->IterationCount, 2147483647);
  EXPECT_EQ(w->EvolvedCount, -2147483647 - 1);
  EXPECT_EQ(w->Gravitation, 0.5L);
  EXPECT_TRUE(w->TrailsOn);
}

// A decimal comma locale, where one is installed, must not change how "0.25" reads.
TEST(SettingsRegistry, RealsIgnoreTheUsersLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  auto w = std::make_unique<World>();
  const std::string error = SetSettingByName(*w, "LaunchSpeed", "0.25");
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(error, "") << (comma ? "under de_DE" : "in the C locale");
  EXPECT_EQ(w->LaunchSpeed, 0.25L);
}

}  // namespace
}  // namespace swarm
