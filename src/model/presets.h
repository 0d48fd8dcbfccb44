// What choosing a rule brings with it: the values it gives other parameters, in the
// order they are set (each through its control, so each brings its own consequences),
// the word the independence goes by, and whether the planets are placed.
#pragma once

#include <cstdint>
#include <vector>

namespace swarm {

struct PresetValue {
  const char* Parameter;  // a plain name of the parameter table
  int32_t Value;
};

struct RulePreset {
  std::vector<PresetValue> Values;
  const char* IndependenceWord = nullptr;  // "Gravitation" or "Independence"; null leaves it
  bool PlacesPlanets = false;              // Mars and Jupiter placed as heavy planets
};

// The preset of rule (0..kLastRule); an empty one for any other number.
RulePreset PresetForRule(int32_t rule);

}  // namespace swarm
