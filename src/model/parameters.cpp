/*
 * Describes each adjustable World field in one table: its plain name, field name and control name,
 * how the control's position maps to the value, and its type, range, unit, meaning and member
 * pointer into World. Lookups scan the table by any of these names, and an edit box that mirrors a
 * track bar is resolved to that bar first. Text reaches a World in two steps: ParseParameterValue
 * checks it against the type, range and item list and the depth and cyan rules, then
 * WriteParameter stores the result through the member pointer. ParameterText goes the other way,
 * and ControlValueFor and FieldValueFor convert between field values and control positions.
 */
#include "model/parameters.h"

#include <algorithm>
#include <memory>

#include "io/number_text.h"
#include "num/decimal.h"
#include "num/real_fields.h"
#include "sim/limits.h"

namespace swarm {

namespace {

using T = ParameterType;
using L = ControlLink;
using Top = RangeTop;

// The values that the stop-at radio items stand for, in item order; -1 means never stop. Under the
// Items link a control position is an index into this list.
constexpr int32_t kStopAtItems[] = {100000, 200000, 500000, 1000000, -1};
// The steps between drawings offered by the render-interval items, in item order.
constexpr int32_t kRenderIntervalItems[] = {1, 10, 100, 1000};
// The full int32_t range, for counters and cursor coordinates that may take any value.
constexpr int64_t kAny32Lo = INT32_MIN, kAny32Hi = INT32_MAX;

// clang-format off
constexpr Parameter kParameters[] = {
  // plain name, World field, control, link, type, lo, hi, top, unit, meaning, field
  {"world_width", "WorldWidth", "", L::None, T::Integer, 1, kMaxWorldSide, Top::Fixed, "pixels",
   "width of the world, chosen at start (--world WxH)", &World::WorldWidth, true},
  {"world_height", "WorldHeight", "", L::None, T::Integer, 1, kMaxWorldSide, Top::Fixed, "pixels",
   "height of the world, chosen at start (--world WxH)", &World::WorldHeight, true},
  {"population", "Population", "TrackBarPopulation", L::Position, T::Integer, kMinPopulation, 0, Top::MaxPopulation, "agents",
   "number of live agents; a change places a new population", &World::Population},
  {"previous_population", "PrevPopulation", "", L::None, T::Integer, kMinPopulation, 0, Top::MaxPopulation, "agents",
   "population before the last change of the population", &World::PrevPopulation},
  {"rule", "RuleIndex", "RadioGroupRules", L::Position, T::Integer, kRuleIgnoreEveryone, kLastRule, Top::Fixed, "",
   "the behavioural rule every agent follows; choosing one brings its presets", &World::RuleIndex},
  {"sight_radius", "SightRadius", "TrackBarRadius", L::Position, T::Integer, 1, 800, Top::Fixed, "pixels",
   "how far an agent sees: others closer than this on X, Y and Z alike are in sight (half the side of its sight cube)",
   &World::SightRadius},
  {"independence", "Independence", "TrackBarIndependence", L::Position, T::Integer, 1, 2000, Top::Fixed, "",
   "weight of an agent's own velocity against those it sees; under the orbit rules also the gravitation",
   &World::Independence},
  {"gravitation", "Gravitation", "", L::None, T::Real, 0, 0, Top::Fixed, "",
   "strength of the orbit rules (the independence sets it)", &World::Gravitation},
  {"variance", "Variance", "TrackBarVariance", L::Position, T::Integer, 0, 200, Top::Fixed, "thousandths of a radian",
   "random variation added to every turn", &World::Variance},
  {"space", "SpaceMode", "RadioGroupSpace", L::Position, T::Integer, kSpaceBounded, kSpaceEvolveLV, Top::Fixed, "",
   "the world's edges: 0 bounded, 1 toroidal, 2 infinite, 3-5 agents that leave are replaced", &World::SpaceMode},
  {"obstacles", "ObstaclesOn", "RadioGroupObstacles", L::Flag, T::Boolean, 0, 1, Top::Fixed, "",
   "agents collide with the obstacles", &World::ObstaclesOn},
  {"stop_at", "StopAt", "RadioGroupStopAt", L::Items, T::Integer, -1, 1000000, Top::Fixed, "iterations",
   "the iteration at which a run stops; -1 never", &World::StopAt, false, kStopAtItems},
  {"step_delay", "StepDelay", "TrackBarSimSpeed", L::FromMax, T::Integer, 0, 50, Top::Fixed, "milliseconds",
   "pause after each step", &World::StepDelay},
  {"render_interval", "RenderInterval", "RadioGroupRenderInterval", L::Items, T::Integer, 1, 1000, Top::Fixed, "steps",
   "steps between two drawings of the display", &World::RenderInterval, false, kRenderIntervalItems},
  {"trails", "TrailsOn", "RadioGroupTrail", L::Flag, T::Boolean, 0, 1, Top::Fixed, "",
   "agents are not erased before they move", &World::TrailsOn},
  {"shape", "ShapeMode", "RadioGroupAgentViz", L::Position, T::Integer, kShapeFixedTriangle, kShapeThinLine, Top::Fixed, "",
   "the shape the agents are drawn as", &World::ShapeMode},
  {"agent_size", "AgentSize", "TrackBarSize", L::Position, T::Integer, 1, 80, Top::Fixed, "pixels",
   "size of an agent's shape", &World::AgentSize},
  {"outline", "OutlineMode", "RadioGroupOutline", L::Position, T::Integer, 0, 2, Top::Fixed, "",
   "outline pen: 0 black, 1 the fill colour, 2 the previous agent's fill", &World::OutlineMode},
  {"pen_width", "PenWidth", "RadioGroupPenWidth", L::ItemPlusOne, T::Integer, 1, 4, Top::Fixed, "pixels",
   "pen width of the drawing", &World::PenWidth},
  {"colour_scheme", "ColorMode", "RadioGroupColor", L::Position, T::Integer, kColorAssigned, kColorTagGrays, Top::Fixed, "",
   "the colour scheme", &World::ColorMode},
  {"colour_range", "ColorRange", "TrackBarColorRange", L::Position, T::Integer, 0, 10000, Top::Fixed, "",
   "how much speed, time or neighbours one pass through the colours takes", &World::ColorRange},
  {"spectrum_band", "SpectrumBand", "RadioGroupSpectrum", L::Position, T::Integer, 0, 7, Top::Fixed, "",
   "0 the full spectrum, 1-7 one band of it", &World::SpectrumBand},
  {"selected_colour", "SelectedColor", "", L::None, T::Integer, 0, 0xFFFFFF, Top::Fixed, "0xBBGGRR",
   "colour given by alt-click and \"to all\"", &World::SelectedColor},
  {"stereo", "Stereo3D", "", L::None, T::Boolean, 0, 1, Top::Fixed, "",
   "stereo (depth) mode: Z counts in positions and drawing", &World::Stereo3D},
  {"stereo_depth", "Depth3D", "TrackBarDepth", L::DepthBar, T::Integer, -100, 100, Top::Fixed, "",
   "stereo depth divisor (never -1..1)", &World::Depth3D},
  {"cyan", "CyanColor", "TrackBarCyan", L::CyanBar, T::Integer, 0, 0xFFFF00, Top::Fixed, "0xBBGGRR",
   "pen of the right stereo image: level x 0x010100, level 0..255", &World::CyanColor},
  {"music", "MusicOn", "RadioGroupSound", L::Flag, T::Boolean, 0, 1, Top::Fixed, "",
   "the agents play music", &World::MusicOn},
  {"one_player", "OnePlayer", "RadioGroupVoices", L::FlagFirst, T::Boolean, 0, 1, Top::Fixed, "",
   "only player 1 sounds", &World::OnePlayer},
  {"keyboard", "KeyboardMode", "RadioGroupKeyboard", L::Position, T::Integer, 0, 1, Top::Fixed, "",
   "note range: 0 seven notes, 1 forty-seven", &World::KeyboardMode},
  {"instrument_1", "Instrument1", "", L::None, T::Integer, 0, 127, Top::Fixed, "",
   "MIDI program of player 1", &World::Instrument1},
  {"instrument_2", "Instrument2", "", L::None, T::Integer, 0, 127, Top::Fixed, "",
   "MIDI program of player 2", &World::Instrument2},
  {"player_1_agent", "Player1Agent", "", L::None, T::Integer, 0, 0, Top::LastAgent, "",
   "agent played by player 1", &World::Player1Agent},
  {"player_2_agent", "Player2Agent", "", L::None, T::Integer, 0, 0, Top::LastAgent, "",
   "agent played by player 2", &World::Player2Agent},
  {"agent_0_follows_cursor", "Agent0FollowsCursor", "RadioGroupAgent0Follows", L::FlagFirst, T::Boolean, 0, 1, Top::Fixed, "",
   "agent 0 seeks the cursor under rules 6, 7 and 10", &World::Agent0FollowsCursor},
  {"cursor_fixed", "CursorFixed", "", L::None, T::Boolean, 0, 1, Top::Fixed, "",
   "mouse moves no longer move the cursor", &World::CursorFixed},
  {"track", "TrackOn", "RadioGroupTrack", L::Flag, T::Boolean, 0, 1, Top::Fixed, "",
   "only the tracked agent is drawn", &World::TrackOn},
  {"tracked_agent", "TrackedAgent", "TrackBarTrackAgent", L::Position, T::Integer, 0, 0, Top::LastAgent, "",
   "the agent tracked", &World::TrackedAgent},
  {"launch_velocity", "LaunchVelocity", "TrackBarLaunchVelocity", L::Position, T::Integer, 1, 5000, Top::Fixed,
   "thousandths of a pixel per step", "speed launched agents start with", &World::LaunchVelocity},
  {"launch_speed", "LaunchSpeed", "", L::None, T::Real, 0, 0, Top::Fixed, "pixels per step",
   "launch speed; also the re-entry speed of the Evolve LV space (the launch velocity sets it)", &World::LaunchSpeed},
  {"measure_radius", "MeasureRadius", "TrackBarMeasureRadius", L::Position, T::Integer, 0, 750, Top::Fixed, "pixels",
   "distance of the measure lines from the centre; 0 draws none", &World::MeasureRadius},
  {"iterations", "IterationCount", "", L::None, T::Integer, kAny32Lo, kAny32Hi, Top::Fixed, "",
   "iterations counted", &World::IterationCount},
  {"evolved", "EvolvedCount", "", L::None, T::Integer, kAny32Lo, kAny32Hi, Top::Fixed, "",
   "agents re-entered by the evolving spaces", &World::EvolvedCount},
  {"colour_clock", "ColorClock", "", L::None, T::Integer, kAny32Lo, kAny32Hi, Top::Fixed, "",
   "colour time, +1 per step", &World::ColorClock},
  {"cursor_x", "CursorX", "", L::None, T::Integer, kAny32Lo, kAny32Hi, Top::Fixed, "pixels",
   "the cursor's X, as the cursor rules see it", &World::CursorX},
  {"cursor_y", "CursorY", "", L::None, T::Integer, kAny32Lo, kAny32Hi, Top::Fixed, "pixels",
   "the cursor's Y, as the cursor rules see it", &World::CursorY},
  {"cursor_z", "CursorZ", "", L::None, T::Integer, kAny32Lo, kAny32Hi, Top::Fixed, "pixels",
   "the cursor's depth in stereo mode", &World::CursorZ},
  {"brute_force_scan", "BruteForceScan", "", L::None, T::Boolean, 0, 1, Top::Fixed, "",
   "scan every pair instead of the grid (same results, slower)", &World::BruteForceScan},
};
// clang-format on

// The boxes beside a control that show its value, by the control they mirror.
constexpr std::pair<const char*, const char*> kMirrors[] = {
    {"EditPop", "TrackBarPopulation"},
    {"EditRadius", "TrackBarRadius"},
    {"EditStubbornness", "TrackBarIndependence"},
    {"EditVariance", "TrackBarVariance"},
    {"EditDelay", "TrackBarSimSpeed"},
    {"EditSize", "TrackBarSize"},
    {"EditColorRange", "TrackBarColorRange"},
    {"EditDepth", "TrackBarDepth"},
    {"EditCyan", "TrackBarCyan"},
    {"EditMeasureRadius", "TrackBarMeasureRadius"},
    {"EditLaunchVelocity", "TrackBarLaunchVelocity"},
    {"EditAgentToTrack", "TrackBarTrackAgent"},
};

}  // namespace

// The whole table, in declaration order.
std::span<const Parameter> Parameters() { return kParameters; }

// Returns the first row whose plain name, field name or control name equals name. The control name
// is compared only when it is not empty. Example: "TrackBarRadius" and "sight_radius" both find
// the sight radius row; no match gives nullptr.
const Parameter* FindParameter(std::string_view name) {
  for (const Parameter& p : kParameters)
    if (name == p.Name || name == p.Field || (*p.Control && name == p.Control)) return &p;
  return nullptr;
}

// An edit box's name is first replaced by the track bar it mirrors, so "EditPop" becomes
// "TrackBarPopulation" and finds the population row. No bar name is also a mirror name, so the
// replacement happens at most once. An unknown control gives nullptr.
const Parameter* ParameterOfControl(std::string_view control) {
  for (const auto& [mirror, bar] : kMirrors)
    if (control == mirror) control = bar;
  for (const Parameter& p : kParameters)
    if (*p.Control && control == p.Control) return &p;
  return nullptr;
}

// The population's upper bound when no other capacity is given.
int32_t MaxPopulation() { return kDefaultCapacity; }

int64_t RangeLo(const Parameter& p) { return p.Lo; }

// Rows whose top depends on the capacity ignore their table Hi. A population can reach capacity,
// but an agent index only capacity - 1, since agents are numbered from 0.
int64_t RangeHi(const Parameter& p, int32_t capacity) {
  switch (p.Top) {
    case RangeTop::MaxPopulation:
      return capacity;
    case RangeTop::LastAgent:
      return capacity - 1;
    case RangeTop::Fixed:
      break;
  }
  return p.Hi;
}

// Example for stop_at: "one of 100000, 200000, 500000, 1000000, -1 iterations". Reals and booleans
// get fixed text with no unit; other integers use RangeText over RangeLo and RangeHi.
std::string RangeDescription(const Parameter& p, int32_t capacity) {
  if (p.Type == T::Real) return "any finite number";
  if (p.Type == T::Boolean) return "0/1";
  std::string out;
  if (!p.ItemValues.empty()) {
    for (const int32_t v : p.ItemValues) out += (out.empty() ? "" : ", ") + std::to_string(v);
    out = "one of " + out;
  } else {
    out = RangeText(RangeLo(p), RangeHi(p, capacity));
  }
  return *p.Unit ? out + " " + p.Unit : out;
}

// Returns empty on success, or else a message that starts with the field name and the text, such
// as "Depth3D=0: ". Booleans take exactly 1, true, 0 or false and fill Whole; reals must parse and
// be finite and fill Number. Integers must fit the range before the further checks.
std::string ParseParameterValue(const Parameter& p, const std::string& text, ParameterValue* out,
                                int32_t capacity) {
  const std::string what = std::string(p.Field) + "=" + text + ": ";
  switch (p.Type) {
    case T::Boolean:
      if (text == "1" || text == "true")
        out->Whole = 1;
      else if (text == "0" || text == "false")
        out->Whole = 0;
      else
        return what + "not a boolean (0/1/true/false)";
      return {};
    case T::Real:
      if (!ParseReal(text, &out->Number) || !IsFinite(out->Number)) return what + "not a finite number";
      return {};
    case T::Integer:
      break;
  }
  // The range is tested first, so a value that is both out of range and off the item list gets the
  // range message.
  if (!ParseIntIn(text, RangeLo(p), RangeHi(p, capacity), &out->Whole))
    return what + "not a whole number in " + RangeDescription(p, capacity);
  if (!p.ItemValues.empty() &&
      std::find(p.ItemValues.begin(), p.ItemValues.end(), out->Whole) == p.ItemValues.end())
    return what + "not " + RangeDescription(p, capacity);
  // The stereo depth is a divisor, so -1, 0 and 1 are refused even though they lie inside
  // -100..100.
  if (p.Link == L::DepthBar && out->Whole >= -1 && out->Whole <= 1)
    return what + "not a whole number in " + RangeDescription(p, capacity) + " outside -1..1";
  // The cyan pen is a level times 0x010100: 0x808000 is level 128 and passes, while 0x808001
  // fails. The range 0..0xFFFF00 keeps the level within 0..255.
  if (p.Link == L::CyanBar && out->Whole % 0x010100 != 0)
    return what + "not a level x 0x010100 (" + std::to_string(0x010100) + "), level 0..255";
  return {};
}

// Dispatches on which member pointer the row holds. Integers are written in decimal and booleans
// as 1 or 0. Reals go through FieldsOf and FormatDecimal into a buffer of kDecimalCapacity, and
// the first n characters of that buffer are returned.
std::string ParameterText(const World& w, const Parameter& p) {
  if (auto* f = std::get_if<int32_t World::*>(&p.Member)) return std::to_string(w.*(*f));
  if (auto* b = std::get_if<bool World::*>(&p.Member)) return w.*(*b) ? "1" : "0";
  char text[kDecimalCapacity];
  const int n = FormatDecimal(FieldsOf(w.*std::get<Real World::*>(p.Member)), 21, text);
  return std::string(text, static_cast<size_t>(n));
}

// The value that a newly constructed World has for this row, written as ParameterText writes it;
// the World is built on the heap for the call.
std::string ParameterDefault(const Parameter& p) {
  const auto fresh = std::make_unique<World>();
  return ParameterText(*fresh, p);
}

// Expects v as ParseParameterValue filled it for the same row. Integers are narrowed to int32_t,
// booleans take any non-zero value as true, and Reals take Number.
void WriteParameter(World& w, const Parameter& p, const ParameterValue& v) {
  if (auto* f = std::get_if<int32_t World::*>(&p.Member))
    w.*(*f) = static_cast<int32_t>(v.Whole);
  else if (auto* b = std::get_if<bool World::*>(&p.Member))
    w.*(*b) = v.Whole != 0;
  else
    w.*std::get<Real World::*>(p.Member) = v.Number;
}

// Gives the control position for field value v; max is the control's maximum and is used only by
// FromMax. Examples: a pen width of 3 is item 2, and a FlagFirst flag that is on is item 0. A step
// delay of 10 with max 50 is position 40, and stop_at 500000 is item 2 while -1 is item 4. Depths
// -100..100 map to 0..200, and cyan 0x808000 maps to 255 - 128 = 127. A row with no control, or an
// item value not in the list, gives nullopt.
std::optional<int32_t> ControlValueFor(const Parameter& p, int64_t v, int32_t max) {
  switch (p.Link) {
    case L::None:
      return std::nullopt;
    case L::Position:
      return static_cast<int32_t>(v);
    case L::ItemPlusOne:
      return static_cast<int32_t>(v - 1);
    case L::Flag:
      return v ? 1 : 0;
    case L::FlagFirst:
      return v ? 0 : 1;
    case L::FromMax:
      return static_cast<int32_t>(max - v);
    case L::Items:
      for (size_t i = 0; i < p.ItemValues.size(); ++i)
        if (p.ItemValues[i] == v) return static_cast<int32_t>(i);
      return std::nullopt;
    case L::DepthBar:
      return static_cast<int32_t>(v + 100);
    case L::CyanBar:
      return static_cast<int32_t>(255 - v / 0x010100);
  }
  // Reached only by a ControlLink value outside the cases above.
  return std::nullopt;
}

// The inverse of ControlValueFor for the Position, ItemPlusOne, Flag, FlagFirst and FromMax links.
// Position 40 with max 50 gives a delay of 10, and any non-zero Flag position gives 1. Every other
// link gives nullopt.
std::optional<int64_t> FieldValueFor(const Parameter& p, int32_t position, int32_t max) {
  switch (p.Link) {
    case L::Position:
      return position;
    case L::ItemPlusOne:
      return int64_t{position} + 1;
    case L::Flag:
      return position != 0;
    case L::FlagFirst:
      return position == 0;
    case L::FromMax:
      return int64_t{max} - position;
    default:
      return std::nullopt;
  }
}

// These are the same arrays the stop_at and render_interval rows use, so a radio item's index here
// is its index under the Items link.
std::span<const int32_t> StopAtItems() { return kStopAtItems; }
std::span<const int32_t> RenderIntervalItems() { return kRenderIntervalItems; }

}  // namespace swarm
