#include "ui/settings_registry.h"

#include <charconv>
#include <cstdlib>
#include <variant>

namespace swarm {

namespace {

using Field = std::variant<int32_t World::*, bool World::*, Real World::*>;

struct Entry {
  const char* name;
  Field field;
};

const Entry kSettings[] = {
    {"WorldWidth", &World::WorldWidth},
    {"WorldHeight", &World::WorldHeight},
    {"Population", &World::Population},
    {"PrevPopulation", &World::PrevPopulation},
    {"RuleIndex", &World::RuleIndex},
    {"SightRadius", &World::SightRadius},
    {"Independence", &World::Independence},
    {"Gravitation", &World::Gravitation},
    {"Variance", &World::Variance},
    {"SpaceMode", &World::SpaceMode},
    {"ObstaclesOn", &World::ObstaclesOn},
    {"StopAt", &World::StopAt},
    {"StepDelay", &World::StepDelay},
    {"RenderInterval", &World::RenderInterval},
    {"TrailsOn", &World::TrailsOn},
    {"ShapeMode", &World::ShapeMode},
    {"AgentSize", &World::AgentSize},
    {"OutlineMode", &World::OutlineMode},
    {"PenWidth", &World::PenWidth},
    {"ColorMode", &World::ColorMode},
    {"ColorRange", &World::ColorRange},
    {"SpectrumBand", &World::SpectrumBand},
    {"SelectedColor", &World::SelectedColor},
    {"Stereo3D", &World::Stereo3D},
    {"Depth3D", &World::Depth3D},
    {"CyanColor", &World::CyanColor},
    {"MusicOn", &World::MusicOn},
    {"OnePlayer", &World::OnePlayer},
    {"KeyboardMode", &World::KeyboardMode},
    {"Instrument1", &World::Instrument1},
    {"Instrument2", &World::Instrument2},
    {"Player1Agent", &World::Player1Agent},
    {"Player2Agent", &World::Player2Agent},
    {"Agent0FollowsCursor", &World::Agent0FollowsCursor},
    {"CursorFixed", &World::CursorFixed},
    {"TrackOn", &World::TrackOn},
    {"TrackedAgent", &World::TrackedAgent},
    {"LaunchVelocity", &World::LaunchVelocity},
    {"LaunchSpeed", &World::LaunchSpeed},
    {"MeasureRadius", &World::MeasureRadius},
    {"IterationCount", &World::IterationCount},
    {"EvolvedCount", &World::EvolvedCount},
    {"ColorClock", &World::ColorClock},
    {"CursorX", &World::CursorX},
    {"CursorY", &World::CursorY},
    {"CursorZ", &World::CursorZ},
    {"BruteForceScan", &World::BruteForceScan},
};

bool ParseLong(const std::string& s, int64_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string SetSettingByName(World& w, const std::string& name, const std::string& value) {
  for (const Entry& e : kSettings) {
    if (name != e.name) continue;
    if (auto* f = std::get_if<int32_t World::*>(&e.field)) {
      int64_t v = 0;
      if (!ParseLong(value, v) || v < INT32_MIN || v > INT32_MAX) return "not a 32-bit integer: " + value;
      // The population indexes the agent table: keep it to the slots there are.
      if (name == "Population" && (v < 1 || v > kSlotCount)) return "population must be 1.." + std::to_string(kSlotCount);
      w.*(*f) = static_cast<int32_t>(v);
    } else if (auto* b = std::get_if<bool World::*>(&e.field)) {
      if (value == "1" || value == "true") w.*(*b) = true;
      else if (value == "0" || value == "false") w.*(*b) = false;
      else return "not a boolean (0/1/true/false): " + value;
    } else if (auto* r = std::get_if<Real World::*>(&e.field)) {
      char* end = nullptr;
      const long double v = std::strtold(value.c_str(), &end);
      if (value.empty() || *end != '\0') return "not a number: " + value;
      w.*(*r) = v;
    }
    return {};
  }
  return "unknown setting: " + name;
}

}  // namespace swarm
