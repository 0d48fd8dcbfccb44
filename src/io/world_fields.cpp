#include "io/world_fields.h"

#include "sim/limits.h"

namespace swarm {

namespace {

using G = FieldGroup;
constexpr FieldRange kAny{};
constexpr FieldRange kNone{0, -1};  // not settable
constexpr int32_t kLastLive = kMaxPopulation - 1;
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
    {"WorldWidth", G::Settings, &World::WorldWidth, true, kWorldSide, kWorldSide},
    {"WorldHeight", G::Settings, &World::WorldHeight, true, kWorldSide, kWorldSide},
    {"Population", G::Settings, &World::Population, true, {kMinPopulation, kMaxPopulation}, {kMinPopulation, kMaxPopulation}},
    {"PrevPopulation", G::Settings, &World::PrevPopulation, true, {kMinPopulation, kMaxPopulation}, {kMinPopulation, kMaxPopulation}},
    {"RuleIndex", G::Settings, &World::RuleIndex, true, {kRuleIgnoreEveryone, kLastRule}, {kRuleIgnoreEveryone, kLastRule}},
    {"SightRadius", G::Settings, &World::SightRadius, true, {1, 800}, {1, 800}},
    {"Independence", G::Settings, &World::Independence, true, {1, 2000}, {1, 2000}},
    {"Gravitation", G::Settings, &World::Gravitation, true, kAny, kAny, RealKind::Finite},
    {"Variance", G::Settings, &World::Variance, true, {0, 200}, {0, 200}},
    {"SpaceMode", G::Settings, &World::SpaceMode, true, {kSpaceBounded, kSpaceEvolveLV}, {kSpaceBounded, kSpaceEvolveLV}},
    {"ObstaclesOn", G::Settings, &World::ObstaclesOn, true, kAny, kAny},
    {"StopAt", G::Settings, &World::StopAt, true, {-1, INT32_MAX}, {-1, INT32_MAX}},
    {"StepDelay", G::Settings, &World::StepDelay, true, {0, 50}, {0, 1000}},
    {"RenderInterval", G::Settings, &World::RenderInterval, true, {1, 1000}, {1, 1000}},
    {"TrailsOn", G::Settings, &World::TrailsOn, true, kAny, kAny},
    {"ShapeMode", G::Settings, &World::ShapeMode, true, {kShapeFixedTriangle, kShapeThinLine}, {kShapeFixedTriangle, kShapeThinLine}},
    {"AgentSize", G::Settings, &World::AgentSize, true, {1, 80}, {1, 80}},
    {"OutlineMode", G::Settings, &World::OutlineMode, true, {0, 2}, {0, 2}},
    {"PenWidth", G::Settings, &World::PenWidth, true, {1, 4}, {1, 4}},
    {"ColorMode", G::Settings, &World::ColorMode, true, {kColorAssigned, kColorTagGrays}, {kColorAssigned, kColorTagGrays}},
    {"ColorRange", G::Settings, &World::ColorRange, true, {0, 10000}, {0, 10000}},
    {"SpectrumBand", G::Settings, &World::SpectrumBand, true, {0, 7}, {0, 7}},
    {"SelectedColor", G::Settings, &World::SelectedColor, true, kRgb, kRgb},
    {"EraseColor", G::Settings, &World::EraseColor, false, kNone, kRgb},
    {"Stereo3D", G::Settings, &World::Stereo3D, true, kAny, kAny},
    {"Depth3D", G::Settings, &World::Depth3D, true, {0, 200}, {-100, 200}},
    {"CyanColor", G::Settings, &World::CyanColor, true, {0, 255}, kRgb},
    {"MusicOn", G::Settings, &World::MusicOn, true, kAny, kAny},
    {"OnePlayer", G::Settings, &World::OnePlayer, true, kAny, kAny},
    {"KeyboardMode", G::Settings, &World::KeyboardMode, true, {0, 1}, {0, 1}},
    {"Instrument1", G::Settings, &World::Instrument1, true, {0, 127}, {0, 127}},
    {"Instrument2", G::Settings, &World::Instrument2, true, {0, 127}, {0, 127}},
    {"MidiDevice", G::Settings, &World::MidiDevice, false, kNone, kAny},
    {"Player1Agent", G::Settings, &World::Player1Agent, true, kLiveAgent, kLiveAgent},
    {"Player2Agent", G::Settings, &World::Player2Agent, true, kLiveAgent, kLiveAgent},
    {"Agent0FollowsCursor", G::Settings, &World::Agent0FollowsCursor, true, kAny, kAny},
    {"CursorFixed", G::Settings, &World::CursorFixed, true, kAny, kAny},
    {"TrackOn", G::Settings, &World::TrackOn, true, kAny, kAny},
    {"TrackedAgent", G::Settings, &World::TrackedAgent, true, kLiveAgent, kLiveAgent},
    {"AutoRun", G::Settings, &World::AutoRun, false, kNone, kAny},
    {"PanelDragging", G::Settings, &World::PanelDragging, false, kNone, kAny},
    {"DragOriginX", G::Settings, &World::DragOriginX, false, kNone, kAny},
    {"DragOriginY", G::Settings, &World::DragOriginY, false, kNone, kAny},
    {"LaunchVelocity", G::Settings, &World::LaunchVelocity, true, kAny, kAny},
    {"LaunchSpeed", G::Settings, &World::LaunchSpeed, true, kAny, kAny, RealKind::Finite},
    {"MeasureRadius", G::Settings, &World::MeasureRadius, true, {0, 750}, kMeasure},
    {"StopRequested", G::Counters, &World::StopRequested, false, kNone, kAny},
    {"IterationCount", G::Counters, &World::IterationCount, true, kAny, kAny},
    {"EvolvedCount", G::Counters, &World::EvolvedCount, true, kAny, kAny},
    {"ColorClock", G::Counters, &World::ColorClock, true, kAny, kAny},
    {"CurrentAgent", G::Counters, &World::CurrentAgent, false, kNone, kAny},
    {"NeighborCount", G::Counters, &World::NeighborCount, false, kNone, kAny},
    {"MaxNeighborCount", G::Counters, &World::MaxNeighborCount, false, kNone, kAny},
    {"ObstacleClickCount", G::Counters, &World::ObstacleClickCount, false, kNone, kAny},
    {"CursorX", G::Counters, &World::CursorX, true, kAny, kAny},
    {"CursorY", G::Counters, &World::CursorY, true, kAny, kAny},
    {"CursorZ", G::Counters, &World::CursorZ, true, kAny, kAny},
    {"SunX", G::Counters, &World::SunX, false, kNone, kAny, RealKind::Finite},
    {"SunY", G::Counters, &World::SunY, false, kNone, kAny, RealKind::Finite},
    {"SumDX", G::Counters, &World::SumDX, false, kNone, kAny},
    {"SumDY", G::Counters, &World::SumDY, false, kNone, kAny},
    {"AvgDX", G::Counters, &World::AvgDX, false, kNone, kAny},
    {"AvgDY", G::Counters, &World::AvgDY, false, kNone, kAny},
    {"NearestIndex", G::Counters, &World::NearestIndex, false, kNone, {0, kSlotCount - 1}},
    {"NearestDistance", G::Counters, &World::NearestDistance, false, kNone, kAny},
    {"CurrentColor", G::Counters, &World::CurrentColor, false, kNone, kAny},
    {"PreviousColor", G::Counters, &World::PreviousColor, false, kNone, kAny},
    {"Note1", G::Counters, &World::Note1, false, kNone, kAny},
    {"Note2", G::Counters, &World::Note2, false, kNone, kAny},
    {"LastNote1", G::Counters, &World::LastNote1, false, kNone, kAny},
    {"LastNote2", G::Counters, &World::LastNote2, false, kNone, kAny},
    {"PickedAgent", G::Counters, &World::PickedAgent, false, kNone, kAny},
    {"DirectionChangeCount", G::Counters, &World::DirectionChangeCount, false, kNone, kAny},
    {"VelocityChangeCount", G::Counters, &World::VelocityChangeCount, false, kNone, kAny},
    {"BruteForceScan", G::Process, &World::BruteForceScan, true, kAny, kAny},
};

}  // namespace

std::span<const WorldField> WorldFields() { return kFields; }

}  // namespace swarm
