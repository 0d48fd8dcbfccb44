#include "ui/settings_registry.h"

#include <cmath>
#include <cstdio>
#include <memory>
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
  const char* Meaning;  // one line, for the listings
  FieldPointer Field;
  int64_t Lo = kIntMin;
  int64_t Hi = kIntMax;
};

const Entry kSettings[] = {
    {"WorldWidth", "world width in pixels", &World::WorldWidth, 1, 16384},
    {"WorldHeight", "world height in pixels", &World::WorldHeight, 1, 16384},
    {"Population", "live agents", &World::Population, kMinPopulation, kMaxPopulation},
    {"PrevPopulation", "population before the last change of the population bar", &World::PrevPopulation, kMinPopulation, kMaxPopulation},
    {"RuleIndex", "the behavioural rule in force", &World::RuleIndex, kRuleIgnoreEveryone, kLastRule},
    {"SightRadius", "half the side of the sight cube: agents closer than this on X, Y and Z are in sight", &World::SightRadius, 1, 800},
    {"Independence", "weight of an agent's own velocity against those it sees", &World::Independence, 1, 2000},
    {"Gravitation", "strength of the orbit rules", &World::Gravitation},
    {"Variance", "random heading variation, thousandths of a radian", &World::Variance, 0, 200},
    {"SpaceMode", "the space: 0 bounded, 1 toroidal, 2 infinite, 3-5 evolving", &World::SpaceMode, kSpaceBounded, kSpaceEvolveLV},
    {"ObstaclesOn", "agents collide with the obstacles", &World::ObstaclesOn},
    {"StopAt", "the iteration at which a run stops; -1 never", &World::StopAt, -1, kIntMax},
    {"StepDelay", "pause after each step, milliseconds", &World::StepDelay, 0, 50},
    {"RenderInterval", "steps between two drawings of the display", &World::RenderInterval, 1, 1000},
    {"TrailsOn", "agents are not erased before they move", &World::TrailsOn},
    {"ShapeMode", "the shape the agents are drawn as", &World::ShapeMode, kShapeFixedTriangle, kShapeThinLine},
    {"AgentSize", "size of an agent's shape, pixels", &World::AgentSize, 1, 80},
    {"OutlineMode", "outline pen: 0 black, 1 the fill colour, 2 the previous agent's fill", &World::OutlineMode, 0, 2},
    {"PenWidth", "pen width of the drawing, pixels", &World::PenWidth, 1, 4},
    {"ColorMode", "the colour scheme", &World::ColorMode, kColorAssigned, kColorTagGrays},
    {"ColorRange", "range of the colour schemes", &World::ColorRange, 0, 10000},
    {"SpectrumBand", "0 the full spectrum, 1-7 one band of it", &World::SpectrumBand, 0, 7},
    {"SelectedColor", "colour given by alt-click and \"to all\" (0xBBGGRR)", &World::SelectedColor, 0, 0xFFFFFF},
    {"Stereo3D", "stereo (depth) mode: Z counts in positions and drawing", &World::Stereo3D},
    {"Depth3D", "stereo depth divisor", &World::Depth3D, 0, 200},
    {"CyanColor", "pen of the right stereo image (0xBBGGRR)", &World::CyanColor, 0, 0xFFFFFF},
    {"MusicOn", "the agents play music", &World::MusicOn},
    {"OnePlayer", "only player 1 sounds", &World::OnePlayer},
    {"KeyboardMode", "note range: 0 seven notes, 1 forty-seven", &World::KeyboardMode, 0, 1},
    {"Instrument1", "MIDI program of player 1", &World::Instrument1, 0, 127},
    {"Instrument2", "MIDI program of player 2", &World::Instrument2, 0, 127},
    {"Player1Agent", "agent played by player 1", &World::Player1Agent, 0, kMaxPopulation - 1},
    {"Player2Agent", "agent played by player 2", &World::Player2Agent, 0, kMaxPopulation - 1},
    {"Agent0FollowsCursor", "agent 0 seeks the cursor under rules 6, 7 and 10", &World::Agent0FollowsCursor},
    {"CursorFixed", "mouse moves no longer move the cursor", &World::CursorFixed},
    {"TrackOn", "only the tracked agent is drawn", &World::TrackOn},
    {"TrackedAgent", "the agent tracked", &World::TrackedAgent, 0, kMaxPopulation - 1},
    {"LaunchVelocity", "launch speed x 1000", &World::LaunchVelocity},
    {"LaunchSpeed", "launch speed; also the re-entry speed of the Evolve LV space", &World::LaunchSpeed},
    {"MeasureRadius", "distance of the measure lines from the centre", &World::MeasureRadius, 0, 750},
    {"IterationCount", "iterations counted", &World::IterationCount},
    {"EvolvedCount", "agents re-entered by the evolving spaces", &World::EvolvedCount},
    {"ColorClock", "colour time, +1 per step", &World::ColorClock},
    {"CursorX", "the cursor's X, as the cursor rules see it", &World::CursorX},
    {"CursorY", "the cursor's Y, as the cursor rules see it", &World::CursorY},
    {"CursorZ", "the cursor's depth in stereo mode", &World::CursorZ},
    {"BruteForceScan", "scan every pair instead of the grid (same results, slower)", &World::BruteForceScan},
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
      if (!ParseReal(value, &v) || !std::isfinite(v)) return name + "=" + value + ": not a finite number";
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

std::string SettingText(const World& w, const std::string& name) {
  for (const Entry& e : kSettings) {
    if (name != e.Name) continue;
    if (auto* f = std::get_if<int32_t World::*>(&e.Field)) return std::to_string(w.*(*f));
    if (auto* b = std::get_if<bool World::*>(&e.Field)) return w.*(*b) ? "1" : "0";
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", static_cast<long double>(w.*std::get<Real World::*>(e.Field)));
    return text;
  }
  return {};
}

std::vector<SettingInfo> SettingInfos() {
  const auto defaults = std::make_unique<World>();
  std::vector<SettingInfo> out;
  for (const Entry& e : kSettings) {
    SettingInfo info;
    info.Name = e.Name;
    info.Meaning = e.Meaning;
    info.Default = SettingText(*defaults, e.Name);
    if (std::holds_alternative<int32_t World::*>(e.Field)) {
      info.Kind = "integer";
      info.Lo = e.Lo;
      info.Hi = e.Hi;
    } else if (std::holds_alternative<bool World::*>(e.Field)) {
      info.Kind = "boolean";
      info.Lo = 0;
      info.Hi = 1;
    } else {
      info.Kind = "real";
    }
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const Entry& e : kSettings) names.emplace_back(e.Name);
  return names;
}

}  // namespace swarm
