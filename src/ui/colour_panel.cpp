// The obstacle switch, the buttons that paint the agents' own colours, the
// colour swatch, and the stereo depth and cyan controls.
#include <algorithm>

#include "render/agent_drawing.h"
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

namespace {

using K = ControlKind;
constexpr int32_t P = -1;  // the parent's colour

// clang-format off
constexpr ControlRow kColourControls[] = {
  // name, kind, parent, left, top, width, height, caption, items, min, max, initial, columns/ticks, colour, bold
  {"RadioGroupObstacles", K::RadioGroup, "GroupBox8", 14, 230, 83, 30, " Obstacles ", "N|Y", 0, 0, 0, 2, kInnerGroupColour, false},
  {"Label12", K::Label, "GroupBox8", 103, 240, 155, 13, "Ctrl-left-click to add 3 obstacles.", "", 0, 0, 0, 0, P, false},
  {"GroupBox10", K::GroupBox, "GroupBox8", 429, 206, 268, 45, " Assign a Color to alt-left-clicked  ", "", 0, 0, 0, 0, kInnerGroupColour, false},
  {"ButtonSelectColor", K::Button, "GroupBox10", 11, 18, 46, 20, "Select ", "", 0, 0, 0, 0, P, false},
  // The swatch shows SelectedColor; white at start.
  {"ShapeColor", K::Shape, "GroupBox10", 63, 18, 20, 20, "", "", 0, 0, 0, 0, kWhite, false},
  // Placed in the free gap between the swatch and " CMYG to all" so that it can be seen and clicked.
  {"ButtonAllSelectedColor", K::Button, "GroupBox10", 100, 18, 72, 20, "to all", "", 0, 0, 0, 0, P, false},
  {"ButtonSetAllToCMYG", K::Button, "GroupBox10", 180, 18, 74, 20, " CMYG to all", "", 0, 0, 0, 0, P, false},
};
// clang-format on

// Cyan, magenta, yellow, gray, round the agents by index.
constexpr Colour kCmyg[] = {0xFFFF00, 0xFF00FF, 0x00FFFF, 0x808080};

}  // namespace

std::span<const ControlRow> ColourAndObstacleControls() { return kColourControls; }

void Controller::ConnectColourHandlers() {
  On(ui_.RadioGroupObstacles, &Controller::RadioGroupObstaclesClick);
  On(ui_.ButtonSelectColor, &Controller::ButtonSelectColorClick);
  On(ui_.ButtonSetAllToCMYG, &Controller::ButtonSetAllToCMYGClick);
  On(ui_.ButtonAllSelectedColor, &Controller::ButtonAllSelectedColorClick);
  On(ui_.TrackBarDepth, &Controller::TrackBarDepthChange);
  On(ui_.TrackBarCyan, &Controller::TrackBarCyanChange);
  On(ui_.Button1, &Controller::Button1Click);
}

void Controller::RadioGroupObstaclesClick() {
  const int32_t item = ui_.RadioGroupObstacles.ItemIndex();
  w_.ObstaclesOn = item != 0;
  if (item != 0) return;
  for (Obstacle& o : w_.Obstacles) o.Visible = false;
  // The shapes stand over the display, not in the bitmap: showing the bitmap
  // again is what takes them off the screen.
  platform_.BlitDisplay();
}

void Controller::ButtonSelectColorClick() {
  const auto chosen = ask_.AskColour(w_.SelectedColor);
  if (!chosen) return;
  // A replay has no colour dialog to ask: the command is written as the colour chosen.
  Answered({.Colour = static_cast<int32_t>(*chosen)});
  w_.SelectedColor = *chosen;

  Control& swatch = ui_.ShapeColor;
  swatch.Colour = *chosen;
  if (swatch.OnModelChanged) swatch.OnModelChanged();
}

void Controller::ButtonSetAllToCMYGClick() {
  const int32_t n = LiveCount(w_);
  for (int32_t i = 0; i < n; ++i) {
    w_.AgentTable[i].Color = kCmyg[i % 4];
    // Scheme 0 shows the agents' own colours; its handler runs only on the first pass.
    ui_.RadioGroupColor.SetItemIndex(kColorAssigned);
    w_.ColorMode = kColorAssigned;
    DrawAgent(w_, canvas_, i);
  }
  DoStep();
}

void Controller::ButtonAllSelectedColorClick() {
  const int32_t n = LiveCount(w_);
  for (int32_t i = 0; i < n; ++i) {
    w_.AgentTable[i].Color = w_.SelectedColor;
    ui_.RadioGroupColor.SetItemIndex(kColorAssigned);
    w_.ColorMode = kColorAssigned;
    DrawAgent(w_, canvas_, i);
  }
  DoStep();
}

void Controller::TrackBarDepthChange() {
  int32_t depth = ui_.TrackBarDepth.Position() - 100;
  // The depth divides the stereo shift, so it must never be 0; its neighbours go too.
  if (depth >= -1 && depth <= 1) depth = -2;
  w_.Depth3D = depth;
  ui_.EditDepth.SetText(std::to_string(depth));
}

void Controller::TrackBarCyanChange() {
  const int32_t level = 255 - ui_.TrackBarCyan.Position();
  w_.CyanColor = level * 256 + level * 65536;
  ui_.EditCyan.SetText(std::to_string(level));
}

void Controller::Button1Click() {
  ui_.TrackBarDepth.SetPosition(95);
  const int32_t n = LiveCount(w_);
  for (int32_t i = 0; i < n; ++i) {
    Agent& ag = w_.AgentTable[i];
    ag.DZ = 0;
    ag.Z = w_.WorldHeight / 2;
  }
}

}  // namespace swarm
