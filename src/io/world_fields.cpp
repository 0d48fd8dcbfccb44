/*
 * Holds one constant table of the world's session fields, each pairing a file name and group with
 * a member pointer, a kept range, a real kind and what the range's top follows. WorldFields hands
 * out the table in its declared order, which is the order a session writes the fields. KeptRange
 * fits a table range to one world: ranges written for the default capacity or slot count have
 * their top shifted by that world's surplus, so one table serves worlds of any size.
 */
#include "io/world_fields.h"

#include "sim/limits.h"

namespace swarm {

namespace {

using G = FieldGroup;
// A default-built range runs from INT32_MIN to INT32_MAX, so a field given kAny may hold any
// 32-bit value.
constexpr FieldRange kAny{};
// The last live-agent index of a default world; fields marked Follows::Capacity have this top
// raised or lowered to fit the actual world.
constexpr int32_t kLastLive = kDefaultCapacity - 1;
// A side of the world must be at least 1; 0 or a negative size is refused.
constexpr FieldRange kWorldSide{1, kMaxWorldSide};
constexpr FieldRange kLiveAgent{0, kLastLive};
// Colours are 24-bit RGB with no alpha: 0 to 0xFFFFFF.
constexpr FieldRange kRgb{0, 0xFFFFFF};
// The measure bar reaches half the world's height.
constexpr FieldRange kMeasure{0, kMaxWorldSide / 2};

// What a session may hold: what the program can produce and handle without overflow
// (the parameters' own ranges, meanings and defaults are the parameter table's, in
// model/). The counters, the cursor and the scratch fields take any 32-bit value.
constexpr WorldField kFields[] = {
    {"WorldWidth", G::Settings, &World::WorldWidth, kWorldSide},
    {"WorldHeight", G::Settings, &World::WorldHeight, kWorldSide},
    {"Population", G::Settings, &World::Population, {kMinPopulation, kDefaultCapacity}, RealKind::Any, Follows::Capacity},
    {"PrevPopulation", G::Settings, &World::PrevPopulation, {kMinPopulation, kDefaultCapacity}, RealKind::Any, Follows::Capacity},
    {"RuleIndex", G::Settings, &World::RuleIndex, {kRuleIgnoreEveryone, kLastRule}},
    {"SightRadius", G::Settings, &World::SightRadius, {1, 800}},
    {"Independence", G::Settings, &World::Independence, {1, 2000}},
    {"Gravitation", G::Settings, &World::Gravitation, kAny, RealKind::Finite},
    {"Variance", G::Settings, &World::Variance, {0, 200}},
    {"SpaceMode", G::Settings, &World::SpaceMode, {kSpaceBounded, kSpaceEvolveLV}},
    {"ObstaclesOn", G::Settings, &World::ObstaclesOn, kAny},
    {"StopAt", G::Settings, &World::StopAt, {-1, INT32_MAX}},
    {"StepDelay", G::Settings, &World::StepDelay, {0, 1000}},
    {"RenderInterval", G::Settings, &World::RenderInterval, {1, 1000}},
    {"TrailsOn", G::Settings, &World::TrailsOn, kAny},
    {"ShapeMode", G::Settings, &World::ShapeMode, {kShapeFixedTriangle, kShapeThinLine}},
    {"AgentSize", G::Settings, &World::AgentSize, {1, 80}},
    {"OutlineMode", G::Settings, &World::OutlineMode, {0, 2}},
    {"PenWidth", G::Settings, &World::PenWidth, {1, 4}},
    {"ColorMode", G::Settings, &World::ColorMode, {kColorAssigned, kColorTagGrays}},
    {"ColorRange", G::Settings, &World::ColorRange, {0, 10000}},
    {"SpectrumBand", G::Settings, &World::SpectrumBand, {0, 7}},
    {"SelectedColor", G::Settings, &World::SelectedColor, kRgb},
    {"EraseColor", G::Settings, &World::EraseColor, kRgb},
    {"Stereo3D", G::Settings, &World::Stereo3D, kAny},
    {"Depth3D", G::Settings, &World::Depth3D, {-100, 200}},
    {"CyanColor", G::Settings, &World::CyanColor, kRgb},
    {"MusicOn", G::Settings, &World::MusicOn, kAny},
    {"OnePlayer", G::Settings, &World::OnePlayer, kAny},
    {"KeyboardMode", G::Settings, &World::KeyboardMode, {0, 1}},
    {"Instrument1", G::Settings, &World::Instrument1, {0, 127}},
    {"Instrument2", G::Settings, &World::Instrument2, {0, 127}},
    {"Player1Agent", G::Settings, &World::Player1Agent, kLiveAgent, RealKind::Any, Follows::Capacity},
    {"Player2Agent", G::Settings, &World::Player2Agent, kLiveAgent, RealKind::Any, Follows::Capacity},
    {"Agent0FollowsCursor", G::Settings, &World::Agent0FollowsCursor, kAny},
    {"CursorFixed", G::Settings, &World::CursorFixed, kAny},
    {"TrackOn", G::Settings, &World::TrackOn, kAny},
    {"TrackedAgent", G::Settings, &World::TrackedAgent, kLiveAgent, RealKind::Any, Follows::Capacity},
    {"AutoRun", G::Settings, &World::AutoRun, kAny},
    {"LaunchVelocity", G::Settings, &World::LaunchVelocity, kAny},
    {"LaunchSpeed", G::Settings, &World::LaunchSpeed, kAny, RealKind::Finite},
    {"MeasureRadius", G::Settings, &World::MeasureRadius, kMeasure},
    {"StopRequested", G::Counters, &World::StopRequested, kAny},
    {"IterationCount", G::Counters, &World::IterationCount, kAny},
    {"EvolvedCount", G::Counters, &World::EvolvedCount, kAny},
    {"ColorClock", G::Counters, &World::ColorClock, kAny},
    {"CurrentAgent", G::Counters, &World::CurrentAgent, kAny},
    {"NeighborCount", G::Counters, &World::NeighborCount, kAny},
    {"MaxNeighborCount", G::Counters, &World::MaxNeighborCount, kAny},
    {"ObstacleClickCount", G::Counters, &World::ObstacleClickCount, kAny},
    {"CursorX", G::Counters, &World::CursorX, kAny},
    {"CursorY", G::Counters, &World::CursorY, kAny},
    {"CursorZ", G::Counters, &World::CursorZ, kAny},
    {"SunX", G::Counters, &World::SunX, kAny, RealKind::Finite},
    {"SunY", G::Counters, &World::SunY, kAny, RealKind::Finite},
    {"SumDX", G::Counters, &World::SumDX, kAny},
    {"SumDY", G::Counters, &World::SumDY, kAny},
    {"AvgDX", G::Counters, &World::AvgDX, kAny},
    {"AvgDY", G::Counters, &World::AvgDY, kAny},
    {"NearestIndex", G::Counters, &World::NearestIndex, {0, kDefaultSlotCount - 1}, RealKind::Any, Follows::Slots},
    {"NearestDistance", G::Counters, &World::NearestDistance, kAny},
    {"CurrentColor", G::Counters, &World::CurrentColor, kAny},
    {"PreviousColor", G::Counters, &World::PreviousColor, kAny},
    {"Note1", G::Counters, &World::Note1, kAny},
    {"Note2", G::Counters, &World::Note2, kAny},
    {"LastNote1", G::Counters, &World::LastNote1, kAny},
    {"LastNote2", G::Counters, &World::LastNote2, kAny},
    {"PickedAgent", G::Counters, &World::PickedAgent, kAny},
    {"DirectionChangeCount", G::Counters, &World::DirectionChangeCount, kAny},
    {"VelocityChangeCount", G::Counters, &World::VelocityChangeCount, kAny},
    {"BruteForceScan", G::Process, &World::BruteForceScan, kAny},
};

}  // namespace

// The array has static storage, so the span over it stays valid for the whole run and covers every
// entry, the Process one included.
std::span<const WorldField> WorldFields() { return kFields; }

namespace {

// Only the top moves, and the bottom stays as written. For example, in a world whose Capacity() is
// 50 above kDefaultCapacity, kLiveAgent's top of kDefaultCapacity - 1 becomes kDefaultCapacity +
// 49, and Population's top becomes exactly Capacity(). A world smaller than the default lowers the
// top by the same amount.
FieldRange Moved(FieldRange r, Follows top, const World& w) {
  if (r.Lo > r.Hi) return r;  // not settable stays so
  // A Follows::Nothing range passes both tests untouched.
  if (top == Follows::Capacity) r.Hi += w.Capacity() - kDefaultCapacity;
  if (top == Follows::Slots) r.Hi += w.SlotCount() - kDefaultSlotCount;
  return r;
}

}  // namespace

// This is the range a reader should enforce for f in the world w. Fields that follow nothing get
// their written Kept range as is.
FieldRange KeptRange(const WorldField& f, const World& w) { return Moved(f.Kept, f.Top, w); }

}  // namespace swarm
