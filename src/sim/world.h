// The one world: the agent table, the bodies, every setting, counter and
// scratch value, and the random generator. Functions take World& rather than
// reaching for globals, so tests can build as many worlds as they like.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "num/real.h"
#include "num/real_convert.h"
#include "num/real_ops.h"
#include "sim/scan_grid.h"
#include "sim/slots.h"

namespace swarm {

// A 0x00BBGGRR colour (red in the low byte).
using Colour = int32_t;

constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0x000000;


// The six space topologies, the values of SpaceMode (items of " Space ").
constexpr int32_t kSpaceBounded = 0;
constexpr int32_t kSpaceToroidal = 1;
constexpr int32_t kSpaceInfinite = 2;
constexpr int32_t kSpaceEvolveRan = 3;
constexpr int32_t kSpaceEvolveCW = 4;
constexpr int32_t kSpaceEvolveLV = 5;

// The 23 behavioural rules, the values of RuleIndex (items of " Agent Behavioral Rules ").
constexpr int32_t kRuleIgnoreEveryone = 0;
constexpr int32_t kRuleCopyNearestVelocity = 1;
constexpr int32_t kRuleAverageInSight = 2;
constexpr int32_t kRuleSeekCursor = 3;
constexpr int32_t kRuleFleeCursor = 4;
constexpr int32_t kRuleCopyNearestColour = 5;
constexpr int32_t kRuleSeekAssigned = 6;
constexpr int32_t kRuleSeekAssignedKeepSpacing = 7;  // captioned "... empty ...", but it is not
constexpr int32_t kRuleSeekNearest = 8;
constexpr int32_t kRuleFleeNearest = 9;
constexpr int32_t kRuleTrafficWaves = 10;
constexpr int32_t kRuleSeekFourPoints = 11;
constexpr int32_t kRuleKeepRadiusFromNearest = 12;
constexpr int32_t kRuleSeekFigure = 13;
constexpr int32_t kRuleChaseBySpeed = 14;
constexpr int32_t kRuleRingAroundCursor = 15;
constexpr int32_t kRuleOrbitCursor = 16;
constexpr int32_t kRuleOrbitRepulsors = 17;
constexpr int32_t kRuleOrbitOneSun = 18;
constexpr int32_t kRuleOrbitTwinSuns = 19;
constexpr int32_t kRuleOrbitSunHeavyPlanets = 20;  // Mars and Jupiter a tenth and three tenths of the sun
constexpr int32_t kRuleOrbitSunLightPlanets = 21;  // Mars and Jupiter at about their true share of the sun
constexpr int32_t kRuleFallToEarth = 22;
constexpr int32_t kLastRule = kRuleFallToEarth;

// The agent shapes, the values of ShapeMode (items of " Shape ").
constexpr int32_t kShapeFixedTriangle = 0;     // AgentSize long at any speed
constexpr int32_t kShapeVariableTriangle = 1;  // longer the faster the agent goes
constexpr int32_t kShapeSquare = 2;
constexpr int32_t kShapeThinLine = 3;  // from the previous position to the current one

// The colour schemes, the values of ColorMode (items of " Color "): the agent's
// own colour, a value on the colour spectrum or on the gray ramp, or the stereo pair.
constexpr int32_t kColorAssigned = 0;
constexpr int32_t kColorSpeedSpectrum = 1;
constexpr int32_t kColorSpeedGrays = 2;
constexpr int32_t kColorTimeSpectrumSync = 3;
constexpr int32_t kColorTimeGraysSync = 4;
constexpr int32_t kColorTimeSpectrumAsync = 5;
constexpr int32_t kColorTimeGraysAsync = 6;
constexpr int32_t kColorDirectionSpectrum = 7;
constexpr int32_t kColorDirectionGrays = 8;
constexpr int32_t kColorNeighboursSpectrum = 9;
constexpr int32_t kColorNeighboursGrays = 10;
constexpr int32_t kColorStereoAnaglyph = 11;
constexpr int32_t kColorTagSpectrum = 12;
constexpr int32_t kColorTagGrays = 13;

struct IntPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const IntPoint&) const = default;
};

struct Agent {
  Real PrevX = 0;                            // x at the end of the previous step (start of the thin line)
  Real PrevY = 0;                            // y at the end of the previous step
  Real PrevZ = 0;                            // z at the last reset
  Real X = 0;                                // position x, pixels to the right
  Real Y = 0;                                // position y, pixels downward
  Real Z = 0;                                // depth; moves only in stereo mode
  Real DX = 0;                               // velocity x, pixels per step
  Real DY = 0;                               // velocity y
  Real DZ = 0;                               // velocity z
  Real SpacingNow = 0;                       // rule 7: distance to the next agent by index, this step
  Real SpacingPrev = 0;                      // rule 7: SpacingNow of the previous step
  std::array<IntPoint, 3> TrianglePoints{};  // triangle (and left stereo) outline as last drawn
  std::array<IntPoint, 3> StereoPoints{};    // right stereo outline as last drawn
  std::array<IntPoint, 4> SquarePoints{};    // square outline as last drawn
  Colour Color = 0;                          // the agent's own colour (colour scheme 0)
  uint8_t Hidden = 0;                        // set: DrawAgent draws nothing (tracking)
  float DrawScale = 0;                       // AgentSize / speed of the last fixed-size draw
  int32_t Tag = 0;                           // the agent's number; equals its slot after a reset
  int32_t Target = 0;                        // agent sought under rule 6 and the follow buttons
  int32_t Nearest = 0;                       // shown by the probe as "nn"; never set
  int32_t LeaderIndex = 0;                   // rule 10: agent ahead
  double HeadwayNow = 0;                     // rule 10: distance to the agent ahead, this step
  double HeadwayPrev = 0;                    // rule 10: HeadwayNow of the previous step
  int32_t Age = 0;                           // probe read-outs only
  int32_t Sex = 0;
  int32_t Hunger = 0;
  int32_t Wealth = 0;
  int32_t Alive = 0;
};

// An obstacle rectangle placed by ctrl-left-click; never drawn into the bitmap.
struct Obstacle {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool Visible = false;
};

// The generator: a 64-bit LCG whose drawn value is bits 32..62 of the state.
struct Generator {
  uint64_t State = 0;

  void Seed(uint32_t t) { State = static_cast<uint32_t>(t * 22695477u + 1u); }
  uint32_t Next() {
    State = State * 22695477ull + 1ull;
    return static_cast<uint32_t>((State >> 32) & 0x7FFFFFFFull);
  }
};

struct World {
  // A world for up to maxAgents live agents (kMinCapacity..kMaxCapacity, held
  // into that range): every slot and scratch array is made here, once.
  explicit World(int32_t maxAgents = kDefaultCapacity);

  // The most live agents this world takes: the top of the population's range
  // for every front-end, file and check.
  int32_t Capacity() const { return MaxAgents; }
  // Slots in the table: SlotCountFor(Capacity()).
  int32_t SlotCount() const { return static_cast<int32_t>(AgentTable.size()); }

  // --- agents and bodies ---
  int32_t MaxAgents = kDefaultCapacity;  // the capacity the world was made with
  std::vector<Agent> AgentTable;         // SlotCount() slots; only 0..Population-1 are live
  Agent SingleSun{};     // rule 18
  Agent TwinSunA{};      // rule 19
  Agent TwinSunB{};      // rule 19
  Agent SystemSun{};     // rules 20, 21; population file
  Agent OrbitMarkerA{};  // population file only
  Agent OrbitMarkerB{};  // population file only

  // --- settings ---
  int32_t WorldWidth = 900;          // world width in pixels (the monitor's)
  int32_t WorldHeight = 900;         // world height in pixels
  int32_t Population = 300;          // live slots, 3..Capacity()
  int32_t PrevPopulation = 100;      // population before the last bar change
  int32_t RuleIndex = kRuleAverageInSight;  // behavioural rule in force, 0..kLastRule
  int32_t SightRadius = 200;         // half side of the sight box
  int32_t Independence = 300;        // weight of the agent's own velocity
  Real Gravitation = 0;              // strength of the orbit rules
  int32_t Variance = 0;              // heading variation, thousandths of a radian
  int32_t SpaceMode = kSpaceToroidal;  // kSpaceBounded .. kSpaceEvolveLV
  bool ObstaclesOn = false;          // obstacle collisions
  int32_t StopAt = -1;               // iteration at which a run stops; -1 never
  int32_t StepDelay = 0;             // ms pause after each step
  int32_t RenderInterval = 1;        // steps between screen copies
  bool TrailsOn = false;             // agents are not erased before they move
  int32_t ShapeMode = kShapeFixedTriangle;  // kShapeFixedTriangle .. kShapeThinLine
  int32_t AgentSize = 10;            // shape size in pixels
  int32_t OutlineMode = 0;           // pen: 0 black, 1 fill colour, 2 previous agent's fill
  int32_t PenWidth = 1;              // pen width of the off-screen drawing, 1..4
  int32_t ColorMode = kColorSpeedSpectrum;  // colour scheme kColorAssigned .. kColorTagGrays
  int32_t ColorRange = 500;          // range of the colour schemes
  int32_t SpectrumBand = 0;          // 0 full spectrum, 1..7 one band
  Colour SelectedColor = kWhite;     // colour given by alt-click and "to all"
  Colour EraseColor = kBlack;        // colour of erasing
  bool Stereo3D = false;             // stereo anaglyph mode
  int32_t Depth3D = 40;              // stereo depth divisor
  Colour CyanColor = 0xD3D300;       // pen of the right stereo image
  bool MusicOn = false;              // agents play music
  bool OnePlayer = false;            // only player 1 sounds
  int32_t KeyboardMode = 1;          // note range: 0 "7", 1 "47"
  int32_t Instrument1 = 10;          // MIDI program of player 1
  int32_t Instrument2 = 4;           // MIDI program of player 2
  int32_t Player1Agent = 0;          // agent played by player 1
  int32_t Player2Agent = 15;         // agent played by player 2
  bool Agent0FollowsCursor = false;  // agent 0 seeks the cursor under rules 6, 7, 10
  bool CursorFixed = false;          // mouse moves no longer move the cursor
  bool TrackOn = false;              // only the tracked agent is drawn
  int32_t TrackedAgent = 0;          // agent to track
  bool AutoRun = false;              // auto-run with its timers is on
  int32_t LaunchVelocity = 1500;  // launch speed x 1000
  Real LaunchSpeed = 1.5;         // launch speed; also the "Evolve LV" re-entry speed
  int32_t MeasureRadius = 0;      // distance of the measure lines from the centre

  // --- counters and run state ---
  bool StopRequested = true;             // the run loop runs while this is false
  int32_t IterationCount = 0;            // iterations counted
  int32_t EvolvedCount = 0;              // agents re-entered by the evolve spaces
  int32_t ColorClock = 0;                // colour time, +1 per step
  int32_t CurrentAgent = 0;              // agent being stepped
  int32_t NeighborCount = 0;             // neighbours counted by the last rule evaluation
  int32_t MaxNeighborCount = 0;          // largest NeighborCount seen so far this step
  int32_t ObstacleClickCount = 0;        // ctrl-left-clicks since the last reset
  int32_t CursorX = 450, CursorY = 450;  // the cursor point of the cursor rules
  int32_t CursorZ = 0;                   // cursor depth in stereo mode
  Real SunX = 450, SunY = 450;           // the world centre
  std::array<int32_t, 4> RepulsorX{};    // corner repulsors of rule 17
  std::array<int32_t, 4> RepulsorY{};
  // Shape1..Shape3 at their designed places, hidden until ctrl-left-clicks place them.
  std::array<Obstacle, 3> Obstacles{
      {{653, 559, 188, 170, false}, {1141, 648, 60, 329, false}, {288, 544, 321, 73, false}}};

  // --- steering scratch: carried over between agents and steps ---
  double SumDX = 0, SumDY = 0;  // what the rule gathered
  double AvgDX = 0, AvgDY = 0;  // blended direction
  int32_t NearestIndex = 0;     // result of the last nearest-neighbour search
  double NearestDistance = 0;   // its distance

  // --- neighbour scans ---
  bool BruteForceScan = false;  // scan every pair (the reference) instead of the grid below
  // The live agents sorted by cell, built by a step's first scan and kept up
  // to date as the step moves them (sim/neighbour_grid.cpp).
  ScanGrid Grid{};

  // --- colour state ---
  Colour CurrentColor = kWhite;   // fill colour of the agent being drawn
  Colour PreviousColor = kWhite;  // CurrentColor of the agent drawn before

  // --- music state ---
  int32_t Note1 = 0, Note2 = 0;          // notes of the current tick
  int32_t LastNote1 = 0, LastNote2 = 0;  // notes of the previous tick

  // --- gestures and agent resets ---
  int32_t PickedAgent = 0;           // last agent picked by alt-click or shift-wheel-click
  int32_t DirectionChangeCount = 0;  // change events of the direction bar
  int32_t VelocityChangeCount = 0;   // change events of the velocity bar

  Generator Rng{};
};

// Uniform integer in 0..n-1; 0 without drawing when n is 0.
int32_t RandomInt(World& w, int32_t n);

// Number of live slots to visit: Population, held to the size of the table.
inline int32_t LiveCount(const World& w) { return std::clamp(w.Population, 0, w.SlotCount()); }

// (i + Population) mod Population: i taken round the ring of live agents.
int32_t WrapIndex(const World& w, int32_t i);

// Sets the world size and everything placed from it: centre, cursor,
// repulsors and the six bodies. Used at start-up.
void PlaceWorld(World& w, int32_t width, int32_t height);

}  // namespace swarm
