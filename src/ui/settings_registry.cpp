#include "ui/settings_registry.h"

#include <cmath>
#include <variant>

#include "io/number_text.h"

namespace swarm {

namespace {

using FieldPointer = std::variant<int32_t World::*, bool World::*, Real World::*>;

constexpr int64_t kIntMin = INT32_MIN;
constexpr int64_t kIntMax = INT32_MAX;

// Each whole-number setting accepts what the panel can produce, so every expression it
// feeds stays in range; the counters and the cursor take any 32-bit value.
struct Entry {
  const char* Name;
  FieldPointer Field;
  int64_t Lo = kIntMin;
  int64_t Hi = kIntMax;
};

const Entry kSettings[] = {
    {"WorldWidth", &World::WorldWidth, 1, 16384},
    {"WorldHeight", &World::WorldHeight, 1, 16384},
    {"Population", &World::Population, kMinPopulation, kMaxPopulation},
    {"PrevPopulation", &World::PrevPopulation, kMinPopulation, kMaxPopulation},
    {"RuleIndex", &World::RuleIndex, kRuleIgnoreEveryone, kLastRule},
    {"SightRadius", &World::SightRadius, 1, 800},
    {"Independence", &World::Independence, 1, 2000},
    {"Gravitation", &World::Gravitation},
    {"Variance", &World::Variance, 0, 200},
    {"SpaceMode", &World::SpaceMode, kSpaceBounded, kSpaceEvolveLV},
    {"ObstaclesOn", &World::ObstaclesOn},
    {"StopAt", &World::StopAt, -1, kIntMax},
    {"StepDelay", &World::StepDelay, 0, 50},
    {"RenderInterval", &World::RenderInterval, 1, 1000},
    {"TrailsOn", &World::TrailsOn},
    {"ShapeMode", &World::ShapeMode, kShapeFixedTriangle, kShapeThinLine},
    {"AgentSize", &World::AgentSize, 1, 80},
    {"OutlineMode", &World::OutlineMode, 0, 2},
    {"PenWidth", &World::PenWidth, 1, 4},
    {"ColorMode", &World::ColorMode, kColorAssigned, kColorTagGrays},
    {"ColorRange", &World::ColorRange, 0, 10000},
    {"SpectrumBand", &World::SpectrumBand, 0, 7},
    {"SelectedColor", &World::SelectedColor, 0, 0xFFFFFF},
    {"Stereo3D", &World::Stereo3D},
    {"Depth3D", &World::Depth3D, 0, 200},
    {"CyanColor", &World::CyanColor, 0, 255},
    {"MusicOn", &World::MusicOn},
    {"OnePlayer", &World::OnePlayer},
    {"KeyboardMode", &World::KeyboardMode, 0, 1},
    {"Instrument1", &World::Instrument1, 0, 127},
    {"Instrument2", &World::Instrument2, 0, 127},
    {"Player1Agent", &World::Player1Agent, 0, kMaxPopulation - 1},
    {"Player2Agent", &World::Player2Agent, 0, kMaxPopulation - 1},
    {"Agent0FollowsCursor", &World::Agent0FollowsCursor},
    {"CursorFixed", &World::CursorFixed},
    {"TrackOn", &World::TrackOn},
    {"TrackedAgent", &World::TrackedAgent, 0, kMaxPopulation - 1},
    {"LaunchVelocity", &World::LaunchVelocity},
    {"LaunchSpeed", &World::LaunchSpeed},
    {"MeasureRadius", &World::MeasureRadius, 0, 750},
    {"IterationCount", &World::IterationCount},
    {"EvolvedCount", &World::EvolvedCount},
    {"ColorClock", &World::ColorClock},
    {"CursorX", &World::CursorX},
    {"CursorY", &World::CursorY},
    {"CursorZ", &World::CursorZ},
    {"BruteForceScan", &World::BruteForceScan},
};

}  // namespace

std::string SetSettingByName(World& w, const std::string& name, const std::string& value) {
  for (const Entry& e : kSettings) {
    if (name != e.Name) continue;
    if (auto* f = std::get_if<int32_t World::*>(&e.Field)) {
      int64_t v = 0;
      if (!ParseIntIn(value, e.Lo, e.Hi, &v))
        return name + "=" + value + ": not a whole number in " + RangeText(e.Lo, e.Hi);
      w.*(*f) = static_cast<int32_t>(v);
    } else if (auto* b = std::get_if<bool World::*>(&e.Field)) {
      if (value == "1" || value == "true") w.*(*b) = true;
      else if (value == "0" || value == "false") w.*(*b) = false;
      else return name + "=" + value + ": not a boolean (0/1/true/false)";
    } else if (auto* r = std::get_if<Real World::*>(&e.Field)) {
      Real v = 0;
      if (!ParseReal(value, &v) || !IsFinite(v)) return name + "=" + value + ": not a finite number";
      w.*(*r) = v;
    }
    return {};
  }
  return "unknown setting: " + name;
}

bool IntegerSettingRange(const std::string& name, int64_t* lo, int64_t* hi) {
  for (const Entry& e : kSettings) {
    if (name != e.Name || !std::holds_alternative<int32_t World::*>(e.Field)) continue;
    *lo = e.Lo;
    *hi = e.Hi;
    return true;
  }
  return false;
}

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const Entry& e : kSettings) names.emplace_back(e.Name);
  return names;
}

}  // namespace swarm
