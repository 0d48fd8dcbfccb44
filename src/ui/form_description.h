// The panel as one table: every control's name, kind, parent, position, size,
// caption, items, range, default and colour. Both the control model and the
// Qt widgets are built from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/controls.h"

namespace swarm {

// One control's row of the form description: what it is, where it sits and how it starts.
struct ControlRow {
  const char* Name;
  ControlKind Kind;
  const char* Parent;   // "" for the window itself
  int32_t Left, Top, Width, Height;
  const char* Caption;  // caption, label text, or an edit box's initial text
  const char* Items;    // radio items separated by '|'
  int32_t Min, Max, Initial;  // track bar range and position; radio default index; timer interval
  int32_t Columns;      // radio columns; track bar tick frequency
  int32_t Colour;       // background 0x00BBGGRR, -1 for the parent's
  bool Bold;
  bool ReadsPicture = false;  // its handler reads the picture (saves or shows it outside the window)
};

// The whole form, parents before their children.
std::vector<ControlRow> FormDescription();
// Whether the control of that name reads the picture; false for a name the form lacks.
bool ControlReadsPicture(std::string_view name);

// The tables it joins, in this order, one per part of the panel.
std::span<const ControlRow> WorldAndVisualizationControls();  // form_description.cpp
std::span<const ControlRow> AgentSettingsControls();          // rule_panel.cpp
std::span<const ControlRow> MusicControls();                  // music_panel.cpp
std::span<const ControlRow> ColourAndObstacleControls();      // colour_panel.cpp
std::span<const ControlRow> AgentResetControls();             // agent_resets.cpp
std::span<const ControlRow> TrackingControls();               // tracking.cpp
std::span<const ControlRow> TimerControls();                  // form_description.cpp

// Colours of the panel's parts.
constexpr int32_t kPanelColour = 0xFF8000;
constexpr int32_t kMainGroupColour = 0x988D74;
constexpr int32_t kInnerGroupColour = 0x655E4B;
constexpr int32_t kNestedRadioColour = 0x4A4537;
constexpr int32_t kLaunchGroupColour = 0x783836;
constexpr int32_t kLaunchInnerColour = 0xB45A58;
constexpr int32_t kReadoutColour = 0xD6D7D8;
constexpr int32_t kMirrorColour = 0xD8EBF1;
constexpr int32_t kResetCounterColour = 0xADAEAF;

// The program's title, at the start of the panel caption.
constexpr const char* kProgramTitle = "Swarm Simulator";

}  // namespace swarm
