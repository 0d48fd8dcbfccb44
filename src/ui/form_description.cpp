/*
 * Holds the panel rows for World Time & Space, Agent Visualization, Agents and Image in kForm and
 * the timer rows in kTimers, then joins them with the other panel parts' tables into one
 * description. Each table is a constexpr ControlRow array returned as a span over static storage,
 * so nothing is copied until FormDescription concatenates the spans into a fresh vector.
 * ControlReadsPicture answers its lookup by scanning that joined vector by name.
 */
#include "ui/form_description.h"

#include <array>

namespace swarm {

namespace {

using K = ControlKind;
// A negative value can never be a 0x00BBGGRR colour, whose top byte is zero, so -1 marks
// inheritance without shadowing a real colour; edit boxes and Panel1 give explicit colours
// instead.
constexpr int32_t P = -1;  // the parent's colour

// clang-format off
constexpr ControlRow kForm[] = {
  // name, kind, parent, left, top, width, height, caption, items, min, max, initial, columns/ticks, colour, bold
  {"GroupBoxControls", K::GroupBox, "", 24, 32, 960, 910,
   "Swarm Simulator.   On this control: MouseDown to drag.   On display: RightClick for PopUp, WheelClick to hide or show this control.",
   "", 0, 0, 0, 0, kPanelColour, false},

  // " World  Time && Space "
  {"GroupBox11", K::GroupBox, "GroupBoxControls", 13, 25, 295, 330, " World  Time && Space ", "", 0, 0, 0, 0, kMainGroupColour, false},
  {"ButtonRun", K::Button, "GroupBox11", 10, 22, 50, 25, "Run", "", 0, 0, 0, 0, P, false},
  {"ButtonStep", K::Button, "GroupBox11", 70, 22, 50, 25, "Step", "", 0, 0, 0, 0, P, false},
  {"ButtonStop", K::Button, "GroupBox11", 132, 22, 50, 25, "Stop", "", 0, 0, 0, 0, P, false},
  {"ButtonReset", K::Button, "GroupBox11", 192, 22, 50, 25, "Reset", "", 0, 0, 0, 0, P, false},
  {"Panel1", K::Panel, "GroupBox11", 250, 22, 30, 25, "X", "", 0, 0, 0, 0, 0x0000FF, true},
  {"RadioGroupStopAt", K::RadioGroup, "GroupBox11", 10, 52, 164, 32, " Stop at ... 100,000 Itns ", "1|2|5|10|\u221E", 0, 0, 4, 5, kInnerGroupColour, false},
  {"Label9", K::Label, "GroupBox11", 180, 53, 28, 13, "Itns", "", 0, 0, 0, 0, P, false},
  {"EditIterations", K::Edit, "GroupBox11", 210, 52, 70, 21, "0", "", 0, 0, 0, 0, 0xFFFFFF, false},
  {"TrackBarSimSpeed", K::TrackBar, "GroupBox11", 7, 97, 150, 20, "", "", 0, 50, 50, 2, P, false},
  {"Label2", K::Label, "GroupBox11", 40, 84, 80, 13, "Slow <-> Fast", "", 0, 0, 0, 0, P, false},
  {"EditDelay", K::Edit, "GroupBox11", 158, 93, 30, 21, "0", "", 0, 0, 0, 0, kReadoutColour, false},
  // Range and value at start: the parameter table's (model/parameters.cpp).
  {"TrackBarPopulation", K::TrackBar, "GroupBox11", 7, 123, 150, 20, "", "", 0, 0, 0, 50, P, false},
  {"Label3", K::Label, "GroupBox11", 195, 124, 60, 13, "Population", "", 0, 0, 0, 0, P, false},
  {"EditPop", K::Edit, "GroupBox11", 158, 120, 30, 21, "", "", 0, 0, 0, 0, 0xFFFFFF, false},
  {"EditFocus", K::Edit, "GroupBox11", 255, 126, 36, 21, "Focus", "", 0, 0, 0, 0, kMainGroupColour, false},
  {"GroupBox6", K::GroupBox, "GroupBox11", 10, 153, 275, 82, " Display ", "", 0, 0, 0, 0, kInnerGroupColour, false},
  {"ButtonClear", K::Button, "GroupBox6", 10, 19, 76, 20, "Clear Now", "", 0, 0, 0, 0, P, false},
  {"RadioGroupClearScreenTimer", K::RadioGroup, "GroupBox6", 92, 10, 172, 30, " Clear Interval (seconds) ", "Off|3|10|60", 0, 0, 0, 4, kNestedRadioColour, false},
  {"ButtonRenderNow", K::Button, "GroupBox6", 11, 48, 75, 20, "Render Now", "", 0, 0, 0, 0, P, false},
  {"RadioGroupRenderInterval", K::RadioGroup, "GroupBox6", 92, 40, 172, 30, " Render Interval ", "1|10|100|1k", 0, 0, 0, 4, kNestedRadioColour, false},
  {"RadioGroupSpace", K::RadioGroup, "GroupBox11", 10, 245, 175, 75, " Space ", "Bounded|Toroidal|Infinite|Evolve Ran|Evolve CW|Evolve LV", 0, 0, 1, 2, kInnerGroupColour, false},
  {"Label1", K::Label, "GroupBox11", 200, 245, 85, 13, "Evolved Agents", "", 0, 0, 0, 0, P, false},
  {"EditEvolvedNewAgents", K::Edit, "GroupBox11", 195, 260, 90, 21, "0", "", 0, 0, 0, 0, 0xC0C0C0, false},
  {"RadioGroupAuto", K::RadioGroup, "GroupBox11", 195, 290, 90, 30, " Auto Run ", "Off|On", 0, 0, 0, 2, kInnerGroupColour, false},

  // " Agent Visualization "
  {"GroupBox1", K::GroupBox, "GroupBoxControls", 320, 25, 624, 330, " Agent Visualization ", "", 0, 0, 0, 0, kMainGroupColour, false},
  {"TrackBarSize", K::TrackBar, "GroupBox1", 12, 28, 188, 20, "", "", 1, 80, 10, 5, P, false},
  {"Label11", K::Label, "GroupBox1", 20, 14, 40, 13, "Size", "", 0, 0, 0, 0, P, false},
  {"EditSize", K::Edit, "GroupBox1", 202, 25, 30, 21, "10", "", 0, 0, 0, 0, kMirrorColour, false},
  {"RadioGroupAgentViz", K::RadioGroup, "GroupBox1", 280, 19, 330, 36, " Shape ", "Fxd Triangle|Var Triangle|Fxd  Square|Thin Line", 0, 0, 0, 4, kInnerGroupColour, false},
  {"RadioGroupColor", K::RadioGroup, "GroupBox1", 12, 61, 600, 100, " Color ",
   "0 Assigned by User|1 Speed:Colors|2 Speed: Grays|3 Time: Colors Sync|4 Time: Grays Sync|5 Time: Colors Async|"
   "6 Time: Grays Async|7 Direction: Colors|8 Direction: Grays|9 Neighbors: Colors|10 Neighbors: Grays|"
   "11 3D Stereo Anaglyph|12 Agent Tag: Colors|13 Agent Tag: Grays", 0, 0, 1, 4, kInnerGroupColour, false},
  {"RadioGroupSpectrum", K::RadioGroup, "GroupBox1", 10, 170, 407, 36, " Color Spectrum ", "Full|K-B|B-C|C-G|G-Y|Y-R|R-M|M-W", 0, 0, 0, 8, kInnerGroupColour, false},
  {"RadioGroupTrail", K::RadioGroup, "GroupBox1", 442, 170, 150, 36, " Trail ", "No|Yes", 0, 0, 0, 2, kInnerGroupColour, false},
  {"RadioGroupOutline", K::RadioGroup, "GroupBox1", 442, 212, 150, 36, " Pen ", "Black|Brush|...", 0, 0, 0, 3, kInnerGroupColour, false},
  {"RadioGroupPenWidth", K::RadioGroup, "GroupBox1", 442, 256, 150, 36, " Pen Width ", "1|2|3|4", 0, 0, 0, 4, kInnerGroupColour, false},
  {"TrackBarColorRange", K::TrackBar, "GroupBox1", 12, 218, 285, 20, "", "", 0, 10000, 500, 500, P, false},
  {"Label10", K::Label, "GroupBox1", 345, 221, 80, 13, "Color Range", "", 0, 0, 0, 0, P, false},
  {"EditColorRange", K::Edit, "GroupBox1", 307, 218, 30, 21, "500", "", 0, 0, 0, 0, kMirrorColour, false},
  {"TrackBarDepth", K::TrackBar, "GroupBox1", 12, 246, 285, 20, "", "", 0, 200, 40, 10, P, false},
  {"Label8", K::Label, "GroupBox1", 345, 247, 80, 13, "3D Depth", "", 0, 0, 0, 0, P, false},
  {"EditDepth", K::Edit, "GroupBox1", 307, 244, 30, 21, "40", "", 0, 0, 0, 0, kMirrorColour, false},
  {"TrackBarCyan", K::TrackBar, "GroupBox1", 12, 272, 285, 20, "", "", 0, 255, 44, 25, P, false},
  {"Label13", K::Label, "GroupBox1", 345, 273, 80, 13, "3D R/C Ratio", "", 0, 0, 0, 0, P, false},
  {"EditCyan", K::Edit, "GroupBox1", 307, 270, 30, 21, "211", "", 0, 0, 0, 0, kMirrorColour, false},
  {"TrackBarMeasureRadius", K::TrackBar, "GroupBox1", 12, 298, 285, 15, "", "", 0, 750, 0, 100, P, false},
  {"Label7", K::Label, "GroupBox1", 345, 299, 90, 13, "Measure Radius", "", 0, 0, 0, 0, P, false},
  {"EditMeasureRadius", K::Edit, "GroupBox1", 307, 296, 30, 21, "0", "", 0, 0, 0, 0, kMirrorColour, false},

  // " Agent Settings "
  {"GroupBox8", K::GroupBox, "GroupBoxControls", 14, 370, 930, 420, " Agent Settings ", "", 0, 0, 0, 0, kMainGroupColour, false},

  // " Track && Probe Agent (shift-wheel-click)"
  {"GroupBox7", K::GroupBox, "GroupBoxControls", 17, 800, 754, 87, " Track && Probe Agent (shift-wheel-click)", "", 0, 0, 0, 0, kMainGroupColour, false},

  // " Agents " and " Image "
  {"GroupBox5", K::GroupBox, "GroupBoxControls", 777, 800, 81, 87, " Agents ", "", 0, 0, 0, 0, kMainGroupColour, true},
  {"ButtonSavePopulation", K::Button, "GroupBox5", 10, 20, 60, 25, "Save", "", 0, 0, 0, 0, P, true},
  {"ButtonOpenPopulation", K::Button, "GroupBox5", 10, 50, 60, 25, "Open", "", 0, 0, 0, 0, P, true},
  {"GroupBox4", K::GroupBox, "GroupBoxControls", 864, 800, 80, 87, " Image ", "", 0, 0, 0, 0, kMainGroupColour, true},
  // Saves the picture: a headless run that operates it must draw one.
  {"ButtonSaveImage", K::Button, "GroupBox4", 10, 20, 60, 58, "Save", "", 0, 0, 0, 0, P, true, true},

};

// Timers: interval in the "initial" column.
constexpr ControlRow kTimers[] = {
  {"TimerColor", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 13173, 0, P, false},
  {"TimerRules", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 17429, 0, P, false},
  {"TimerRadius", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 21987, 0, P, false},
  {"TimerIndependence", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 31417, 0, P, false},
  {"TimerVariance", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 46483, 0, P, false},
  {"TimerReset", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 37181, 0, P, false},
  {"TimerTrails", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 7777, 0, P, false},
  {"TimerCursor", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 61123, 0, P, false},
  {"TimerPopulation", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 57121, 0, P, false},
  {"TimerRefresh", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 27700, 0, P, false},
  {"TimerSize", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 1377, 0, P, false},
  {"TimerBeatsPerSecond", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 17000, 0, P, false},
  {"TimerOneSecond", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 1000, 0, P, false},
  {"TimerOrbits", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 45000, 0, P, false},
  {"TimerSound", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 200, 0, P, false},
  {"TimerClearScreen", K::Timer, "", 0, 0, 0, 0, "", "", 0, 0, 20000, 0, P, false},
};
// clang-format on

}  // namespace

// Exposes kForm as a span over static storage, so no copy is made here. Within kForm each Parent
// names a row above it (GroupBoxControls, then GroupBox11, GroupBox6, GroupBox1, GroupBox5,
// GroupBox4), so a new row must follow its parent. For radio groups Initial is a zero-based index
// into the '|' items: RadioGroupStopAt's 4 picks the fifth item, ∞, laid out in 5 columns.
// EditSize, EditColorRange and EditDepth start with text equal to their bar's Initial (10, 500,
// 40); the table does not tie them, so a changed default needs both rows changed.
std::span<const ControlRow> WorldAndVisualizationControls() { return kForm; }
// Timer rows carry no geometry or parent: only Name, Kind and the interval in Initial carry data,
// and P fills the colour column. They are joined last, after the visible controls.
std::span<const ControlRow> TimerControls() { return kTimers; }

// Rebuilds the whole description on every call, copying each span row by row into a fresh vector,
// so callers own the result and edits to it never reach the static tables. Rows keep their table's
// order and tables follow the listed order, which is what keeps parents ahead of children across
// tables; a table listed earlier cannot use a parent defined only in a later one.
std::vector<ControlRow> FormDescription() {
  std::vector<ControlRow> all;
  // The braced list makes a std::initializer_list of spans; each element is a view onto static
  // data, so iterating by value copies only a pointer and a length.
  for (auto part : {WorldAndVisualizationControls(), AgentSettingsControls(), MusicControls(),
                    ColourAndObstacleControls(), AgentResetControls(), TrackingControls(), TimerControls()}) {
    // Copying a ControlRow copies its const char* members; for the rows of kForm and kTimers these
    // point at string literals, which outlive any returned vector.
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Linear search over a freshly built FormDescription, so each call allocates and copies every row.
// The string_view comparison checks contents, not pointers, and when two rows share a name the
// first in join order decides. For example "ButtonSaveImage" returns true from its trailing flag,
// while "ButtonSavePopulation" returns false, its ReadsPicture left at the member default.
bool ControlReadsPicture(std::string_view name) {
  for (const ControlRow& row : FormDescription())
    if (name == row.Name) return row.ReadsPicture;
  // Reached only when no row matches; an unknown name is not an error.
  return false;
}

}  // namespace swarm
