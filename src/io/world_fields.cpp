#include "io/world_fields.h"

#include "sim/limits.h"

namespace swarm {

namespace {

using G = FieldGroup;
constexpr FieldRange kAny{};
constexpr FieldRange kNone{0, -1};  // not settable
constexpr int32_t kLastLive = kDefaultCapacity - 1;
constexpr FieldRange kWorldSide{1, kMaxWorldSide};
constexpr FieldRange kLiveAgent{0, kLastLive};
constexpr FieldRange kRgb{0, 0xFFFFFF};
// The measure bar reaches half the world's height.
constexpr FieldRange kMeasure{0, kMaxWorldSide / 2};

// Settings take what the panel can produce, so every expression they feed stays in
// range. A session may hold a little more where the program itself goes further: the
// measure bar's maximum follows the world's height, the depth bar writes -100..100,
// the cyan bar a colour, the delay and the stop limit what their radio items set.
// The counters, the cursor and the scratch fields take any 32-bit value.
constexpr WorldField kFields[] = {
    {"WorldWidth", "world width in pixels", G::Settings, &World::WorldWidth, true, kWorldSide, kWorldSide},
    {"WorldHeight", "world height in pixels", G::Settings, &World::WorldHeight, true, kWorldSide, kWorldSide},
    {"Population", "live agents", G::Settings, &World::Population, true, {kMinPopulation, kDefaultCapacity}, {kMinPopulation, kDefaultCapacity}, RealKind::Any, Follows::Capacity},
    {"PrevPopulation", "population before the last change of the population bar", G::Settings, &World::PrevPopulation, true, {kMinPopulation, kDefaultCapacity}, {kMinPopulation, kDefaultCapacity}, RealKind::Any, Follows::Capacity},
    {"RuleIndex", "the behavioural rule in force", G::Settings, &World::RuleIndex, true, {kRuleIgnoreEveryone, kLastRule}, {kRuleIgnoreEveryone, kLastRule}},
    {"SightRadius", "half the side of the sight cube: agents closer than this on X, Y and Z are in sight", G::Settings, &World::SightRadius, true, {1, 800}, {1, 800}},
    {"Independence", "weight of an agent's own velocity against those it sees", G::Settings, &World::Independence, true, {1, 2000}, {1, 2000}},
    {"Gravitation", "strength of the orbit rules", G::Settings, &World::Gravitation, true, kAny, kAny, RealKind::Finite},
    {"Variance", "random heading variation, thousandths of a radian", G::Settings, &World::Variance, true, {0, 200}, {0, 200}},
    {"SpaceMode", "the space: 0 bounded, 1 toroidal, 2 infinite, 3-5 evolving", G::Settings, &World::SpaceMode, true, {kSpaceBounded, kSpaceEvolveLV}, {kSpaceBounded, kSpaceEvolveLV}},
    {"ObstaclesOn", "agents collide with the obstacles", G::Settings, &World::ObstaclesOn, true, kAny, kAny},
    {"StopAt", "the iteration at which a run stops; -1 never", G::Settings, &World::StopAt, true, {-1, INT32_MAX}, {-1, INT32_MAX}},
    {"StepDelay", "pause after each step, milliseconds", G::Settings, &World::StepDelay, true, {0, 50}, {0, 1000}},
    {"RenderInterval", "steps between two drawings of the display", G::Settings, &World::RenderInterval, true, {1, 1000}, {1, 1000}},
    {"TrailsOn", "agents are not erased before they move", G::Settings, &World::TrailsOn, true, kAny, kAny},
    {"ShapeMode", "the shape the agents are drawn as", G::Settings, &World::ShapeMode, true, {kShapeFixedTriangle, kShapeThinLine}, {kShapeFixedTriangle, kShapeThinLine}},
    {"AgentSize", "size of an agent's shape, pixels", G::Settings, &World::AgentSize, true, {1, 80}, {1, 80}},
    {"OutlineMode", "outline pen: 0 black, 1 the fill colour, 2 the previous agent's fill", G::Settings, &World::OutlineMode, true, {0, 2}, {0, 2}},
    {"PenWidth", "pen width of the drawing, pixels", G::Settings, &World::PenWidth, true, {1, 4}, {1, 4}},
    {"ColorMode", "the colour scheme", G::Settings, &World::ColorMode, true, {kColorAssigned, kColorTagGrays}, {kColorAssigned, kColorTagGrays}},
    {"ColorRange", "range of the colour schemes", G::Settings, &World::ColorRange, true, {0, 10000}, {0, 10000}},
    {"SpectrumBand", "0 the full spectrum, 1-7 one band of it", G::Settings, &World::SpectrumBand, true, {0, 7}, {0, 7}},
    {"SelectedColor", "colour given by alt-click and \"to all\" (0xBBGGRR)", G::Settings, &World::SelectedColor, true, kRgb, kRgb},
    {"EraseColor", "", G::Settings, &World::EraseColor, false, kNone, kRgb},
    {"Stereo3D", "stereo (depth) mode: Z counts in positions and drawing", G::Settings, &World::Stereo3D, true, kAny, kAny},
    {"Depth3D", "stereo depth divisor", G::Settings, &World::Depth3D, true, {0, 200}, {-100, 200}},
    {"CyanColor", "pen of the right stereo image (0xBBGGRR)", G::Settings, &World::CyanColor, true, kRgb, kRgb},
    {"MusicOn", "the agents play music", G::Settings, &World::MusicOn, true, kAny, kAny},
    {"OnePlayer", "only player 1 sounds", G::Settings, &World::OnePlayer, true, kAny, kAny},
    {"KeyboardMode", "note range: 0 seven notes, 1 forty-seven", G::Settings, &World::KeyboardMode, true, {0, 1}, {0, 1}},
    {"Instrument1", "MIDI program of player 1", G::Settings, &World::Instrument1, true, {0, 127}, {0, 127}},
    {"Instrument2", "MIDI program of player 2", G::Settings, &World::Instrument2, true, {0, 127}, {0, 127}},
    {"Player1Agent", "agent played by player 1", G::Settings, &World::Player1Agent, true, kLiveAgent, kLiveAgent, RealKind::Any, Follows::Capacity},
    {"Player2Agent", "agent played by player 2", G::Settings, &World::Player2Agent, true, kLiveAgent, kLiveAgent, RealKind::Any, Follows::Capacity},
    {"Agent0FollowsCursor", "agent 0 seeks the cursor under rules 6, 7 and 10", G::Settings, &World::Agent0FollowsCursor, true, kAny, kAny},
    {"CursorFixed", "mouse moves no longer move the cursor", G::Settings, &World::CursorFixed, true, kAny, kAny},
    {"TrackOn", "only the tracked agent is drawn", G::Settings, &World::TrackOn, true, kAny, kAny},
    {"TrackedAgent", "the agent tracked", G::Settings, &World::TrackedAgent, true, kLiveAgent, kLiveAgent, RealKind::Any, Follows::Capacity},
    {"AutoRun", "", G::Settings, &World::AutoRun, false, kNone, kAny},
    {"LaunchVelocity", "launch speed x 1000", G::Settings, &World::LaunchVelocity, true, kAny, kAny},
    {"LaunchSpeed", "launch speed; also the re-entry speed of the Evolve LV space", G::Settings, &World::LaunchSpeed, true, kAny, kAny, RealKind::Finite},
    {"MeasureRadius", "distance of the measure lines from the centre", G::Settings, &World::MeasureRadius, true, {0, 750}, kMeasure},
    {"StopRequested", "", G::Counters, &World::StopRequested, false, kNone, kAny},
    {"IterationCount", "iterations counted", G::Counters, &World::IterationCount, true, kAny, kAny},
    {"EvolvedCount", "agents re-entered by the evolving spaces", G::Counters, &World::EvolvedCount, true, kAny, kAny},
    {"ColorClock", "colour time, +1 per step", G::Counters, &World::ColorClock, true, kAny, kAny},
    {"CurrentAgent", "", G::Counters, &World::CurrentAgent, false, kNone, kAny},
    {"NeighborCount", "", G::Counters, &World::NeighborCount, false, kNone, kAny},
    {"MaxNeighborCount", "", G::Counters, &World::MaxNeighborCount, false, kNone, kAny},
    {"ObstacleClickCount", "", G::Counters, &World::ObstacleClickCount, false, kNone, kAny},
    {"CursorX", "the cursor's X, as the cursor rules see it", G::Counters, &World::CursorX, true, kAny, kAny},
    {"CursorY", "the cursor's Y, as the cursor rules see it", G::Counters, &World::CursorY, true, kAny, kAny},
    {"CursorZ", "the cursor's depth in stereo mode", G::Counters, &World::CursorZ, true, kAny, kAny},
    {"SunX", "", G::Counters, &World::SunX, false, kNone, kAny, RealKind::Finite},
    {"SunY", "", G::Counters, &World::SunY, false, kNone, kAny, RealKind::Finite},
    {"SumDX", "", G::Counters, &World::SumDX, false, kNone, kAny},
    {"SumDY", "", G::Counters, &World::SumDY, false, kNone, kAny},
    {"AvgDX", "", G::Counters, &World::AvgDX, false, kNone, kAny},
    {"AvgDY", "", G::Counters, &World::AvgDY, false, kNone, kAny},
    {"NearestIndex", "", G::Counters, &World::NearestIndex, false, kNone, {0, kDefaultSlotCount - 1}, RealKind::Any, Follows::Slots},
    {"NearestDistance", "", G::Counters, &World::NearestDistance, false, kNone, kAny},
    {"CurrentColor", "", G::Counters, &World::CurrentColor, false, kNone, kAny},
    {"PreviousColor", "", G::Counters, &World::PreviousColor, false, kNone, kAny},
    {"Note1", "", G::Counters, &World::Note1, false, kNone, kAny},
    {"Note2", "", G::Counters, &World::Note2, false, kNone, kAny},
    {"LastNote1", "", G::Counters, &World::LastNote1, false, kNone, kAny},
    {"LastNote2", "", G::Counters, &World::LastNote2, false, kNone, kAny},
    {"PickedAgent", "", G::Counters, &World::PickedAgent, false, kNone, kAny},
    {"DirectionChangeCount", "", G::Counters, &World::DirectionChangeCount, false, kNone, kAny},
    {"VelocityChangeCount", "", G::Counters, &World::VelocityChangeCount, false, kNone, kAny},
    {"BruteForceScan", "scan every pair instead of the grid (same results, slower)", G::Process, &World::BruteForceScan, true, kAny, kAny},
};

}  // namespace

std::span<const WorldField> WorldFields() { return kFields; }

namespace {

FieldRange Moved(FieldRange r, Follows top, const World& w) {
  if (r.Lo > r.Hi) return r;  // not settable stays so
  if (top == Follows::Capacity) r.Hi += w.Capacity() - kDefaultCapacity;
  if (top == Follows::Slots) r.Hi += w.SlotCount() - kDefaultSlotCount;
  return r;
}

}  // namespace

FieldRange SetRange(const WorldField& f, const World& w) { return Moved(f.Set, f.Top, w); }
FieldRange KeptRange(const WorldField& f, const World& w) { return Moved(f.Kept, f.Top, w); }

}  // namespace swarm
