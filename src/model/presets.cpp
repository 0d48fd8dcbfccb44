#include "model/presets.h"

#include "sim/world.h"

namespace swarm {

RulePreset PresetForRule(int32_t rule) {
  RulePreset p;
  if (rule < kRuleIgnoreEveryone || rule > kLastRule) return p;
  if (rule == kRuleFallToEarth)
    p.Values = {
        {"launch_velocity", 100}, {"space", kSpaceBounded}, {"colour_range", 3000}, {"independence", 1000}};
  if (rule >= kRuleOrbitCursor && rule <= kRuleOrbitSunLightPlanets) {
    // The orbit rules draw paths: thin lines in their own colour, trails kept, and
    // agents that leave come back.
    p.IndependenceWord = "Gravitation";
    p.Values = {{"shape", kShapeThinLine}, {"agent_size", 1}, {"trails", 1},
                {"independence", 1000},    {"outline", 1},    {"colour_range", 3000},
                {"space", kSpaceEvolveRan}};
    p.PlacesPlanets = rule >= kRuleOrbitSunHeavyPlanets;
  } else if (rule == kRuleTrafficWaves) {
    p.Values = {{"agent_size", 20}};
  } else {
    p.IndependenceWord = "Independence";
    p.Values.push_back({"pen_width", 1});
  }
  return p;
}

}  // namespace swarm
