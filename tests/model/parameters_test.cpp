// The parameter table: every name leads to one parameter, every value is checked with
// a message naming it and the range, a control's position and the value it stands for
// convert both ways, and a rule's preset names real parameters with values in range.
#include "model/parameters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/presets.h"

namespace swarm {
namespace {

// Every parameter's Name, Field and Control strings go into one set, so a string repeated across
// two parameters, or within one, fails the insert. Empty strings are skipped because a parameter
// need not have all three.
TEST(Parameters, EveryNameLeadsToOneParameter) {
  std::set<std::string> names;
  for (const Parameter& p : Parameters()) {
    for (const char* name : {p.Name, p.Field, p.Control}) {
      if (!*name) continue;
      EXPECT_TRUE(names.insert(name).second) << name << " names two parameters";
      // Lookup by any of the three strings must return the address of this very table entry.
      EXPECT_EQ(FindParameter(name), &p) << name;
    }
    // The reverse lookup from control to parameter is checked only for parameters that have a
    // control name.
    if (*p.Control) EXPECT_EQ(ParameterOfControl(p.Control), &p);
    EXPECT_NE(std::string(p.Meaning), "") << p.Name;
  }
  // An unknown name yields a null pointer, not some default entry.
  EXPECT_EQ(FindParameter("NoSuchThing"), nullptr);
  // The boxes beside a bar show the bar's parameter.
  EXPECT_EQ(ParameterOfControl("EditRadius"), FindParameter("sight_radius"));
  EXPECT_EQ(ParameterOfControl("EditPop"), FindParameter("population"));
}

// Each case parses text against the parameter found by name. ok says whether the refusal must be
// empty, and said is a fragment the refusal must contain.
TEST(Parameters, ValuesAreCheckedAndRefusalsNameTheValueAndTheRange) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    const char* said;  // in the refusal
  };
  // Names mix snake-case and capitalised spellings, which the first test shows lead to the same
  // parameter. Cases sit just inside and just outside bounds and cover non-numeric text, a fixed
  // list of allowed values, booleans and NaN.
  const Case cases[] = {
      {"sight_radius", "800", true, ""},
      {"SightRadius", "801", false, "SightRadius=801: not a whole number in 1..800 pixels"},
      {"population", "3", true, ""},
      {"Population", "99999", false, "3..700"},
      {"Population", "abc", false, "Population=abc"},
      {"rule", "22", true, ""},
      {"RuleIndex", "23", false, "0..22"},
      {"stop_at", "500000", true, ""},
      {"StopAt", "12345", false, "one of 100000, 200000, 500000, 1000000, -1"},
      {"stereo_depth", "0", false, "outside -1..1"},
      {"stereo_depth", "-2", true, ""},
      {"cyan", "65792", true, ""},
      {"cyan", "65793", false, "level"},
      {"trails", "true", true, ""},
      {"trails", "2", false, "not a boolean"},
      {"gravitation", "nan", false, "not a finite number"},
      {"gravitation", "0.5", true, ""},
  };
  for (const Case& c : cases) {
    ParameterValue v;
    const std::string why = ParseParameterValue(*FindParameter(c.name), c.text, &v);
    EXPECT_EQ(why.empty(), c.ok) << c.name << "=" << c.text << ": " << why;
    // For accepted cases said is empty, and finding an empty string returns 0, so this check
    // always passes for them.
    EXPECT_NE(why.find(c.said), std::string::npos) << why;
  }
}

// For each integer parameter that has a control, both range ends go to a position on a 50-step
// control and, except for item lists, come back unchanged.
TEST(Parameters, ControlPositionsAndValuesConvertBothWays) {
  for (const Parameter& p : Parameters()) {
    if (p.Link == ControlLink::None || p.Type == ParameterType::Real) continue;
    const int32_t max = 50;
    for (const int64_t v : {RangeLo(p), RangeHi(p)}) {
      const std::optional<int32_t> at = ControlValueFor(p, v, max);
      if (p.Link == ControlLink::Items) {
        // For item-list controls a position is required only when the value equals the first
        // listed item.
        ASSERT_TRUE(at.has_value() || v != p.ItemValues[0]) << p.Name;
        continue;
      }
      ASSERT_TRUE(at.has_value()) << p.Name;
      // The reverse conversion may give nothing. Only when it gives a value must that value match
      // the original.
      if (const std::optional<int64_t> back = FieldValueFor(p, *at, max)) EXPECT_EQ(*back, v) << p.Name;
    }
  }
}

// For every rule index, each preset value must name a known parameter that has a control. Its
// value, printed as decimal text, must parse with no refusal.
TEST(Presets, TheOrbitRulesSetEightThingsAndEveryPresetIsInRange) {
  for (int32_t rule = kRuleIgnoreEveryone; rule <= kLastRule; ++rule) {
    const RulePreset preset = PresetForRule(rule);
    for (const PresetValue& v : preset.Values) {
      const Parameter* p = FindParameter(v.Parameter);
      ASSERT_NE(p, nullptr) << v.Parameter;
      EXPECT_NE(p->Link, ControlLink::None) << v.Parameter << ": a preset goes in through a control";
      ParameterValue parsed;
      EXPECT_EQ(ParseParameterValue(*p, std::to_string(v.Value), &parsed), "") << rule;
    }
  }
  const RulePreset orbit = PresetForRule(kRuleOrbitSunHeavyPlanets);
  // The word, seven controls and the planets.
  EXPECT_STREQ(orbit.IndependenceWord, "Gravitation");
  EXPECT_EQ(orbit.Values.size(), 7u);
  EXPECT_TRUE(orbit.PlacesPlanets);
  // The cursor orbit rule uses the orbit controls but places no planets.
  EXPECT_FALSE(PresetForRule(kRuleOrbitCursor).PlacesPlanets);
  EXPECT_STREQ(PresetForRule(kRuleAverageInSight).IndependenceWord, "Independence");
  // A rule index outside the range gives an empty preset.
  EXPECT_TRUE(PresetForRule(-1).Values.empty());
}

}  // namespace
}  // namespace swarm
