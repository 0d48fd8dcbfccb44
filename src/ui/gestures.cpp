/*
 * Reduces the mouse state to a 7-bit code, converts codes to and from dash-joined names for
 * scripted input, and maps exact codes to display gestures. Two gesture actions work on World
 * directly: PickNearestAgent scans the slots below Population, and PlaceObstacle cycles through
 * the three obstacle shapes with ObstacleClickCount as its only state between calls.
 */
#include "ui/gestures.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace swarm {

int32_t MouseStateCode(const MouseState& s) {
  return (s.Shift ? 1 : 0) | (s.Alt ? 2 : 0) | (s.Ctrl ? 4 : 0) | (s.Left ? 8 : 0) | (s.Right ? 16 : 0) |
         (s.Middle ? 32 : 0) | (s.DoubleClick ? 64 : 0);
}

namespace {
const char* const kBitNames[] = {"shift", "alt", "ctrl", "left", "right", "middle", "double"};
}  // namespace

std::string GestureName(int32_t code) {
  std::string name;
  for (int bit = 0; bit < 7; ++bit) {
    if ((code >> bit) & 1) name += (name.empty() ? "" : "-") + std::string(kBitNames[bit]);
  }
  return name.empty() ? "0" : name;
}

bool ParseGestureName(const std::string& name, int32_t* code) {
  // At most three digits keeps std::stoi in range; "128" to "999" then fail the bound, and a
  // longer digit string falls through to name parsing, where it matches no name and fails.
  if (!name.empty() && name.size() <= 3 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int v = std::stoi(name);
    if (v > 127) return false;
    *code = v;
    return true;
  }
  int32_t c = 0;
  size_t start = 0;
  // Using <= lets a trailing or doubled dash yield an empty part, which matches no name, so
  // "ctrl-" and "ctrl--left" fail; a repeated name such as "left-left" fails on the already set
  // bit.
  while (start <= name.size()) {
    const size_t dash = std::min(name.find('-', start), name.size());
    const std::string part = name.substr(start, dash - start);
    int bit = 0;
    while (bit < 7 && part != kBitNames[bit]) ++bit;
    if (bit == 7 || (c >> bit) & 1) return false;
    c |= 1 << bit;
    start = dash + 1;
  }
  *code = c;
  return true;
}

Gesture GestureForCode(int32_t code) {

  switch (code) {
    case 8:
      return Gesture::FixCursor;
    case 9:
      return Gesture::Musician;
    case 10:
      return Gesture::Colour;
    case 12:
      return Gesture::Obstacles;
    case 32:
      return Gesture::TogglePanel;
    case 33:
      return Gesture::Probe;
    case 36:
      return Gesture::Launch;
    default:
      return Gesture::None;
  }
}

std::optional<int32_t> PickNearestAgent(const World& w, int32_t x, int32_t y) {
  int64_t best = 1000;
  std::optional<int32_t> pick;
  for (int32_t i = 0; i < w.Population; ++i) {
    const Agent& a = w.AgentTable[i];
    const double sum = std::fabs(static_cast<double>(x - a.X)) + std::fabs(static_cast<double>(y - a.Y));
    // An agent whose position went NaN is nowhere; truncating would put it at distance 0.
    if (std::isnan(sum)) continue;
    const int64_t d = TruncToInt64(sum);
    if (d < best) {
      best = d;
      pick = i;
    }
  }
  return pick;
}

void PlaceObstacle(World& w, int32_t x, int32_t y) {
  // The count is stored back reduced, so it stays small however long the cycle runs.
  const int32_t c = ((w.ObstacleClickCount % 4) + 4) % 4;
  w.ObstacleClickCount = c;
  if (c < 3) {
    Obstacle& o = w.Obstacles[c];
    // A click far outside the display still gives a rectangle whose far edges fit in 32 bits.
    o.Left =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} - 15, INT32_MIN, INT32_MAX - kObstacleWidth[c]));
    o.Top =
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} - 15, INT32_MIN, INT32_MAX - kObstacleHeight[c]));
    o.Width = kObstacleWidth[c];
    o.Height = kObstacleHeight[c];
    o.Visible = true;
  } else {
    for (Obstacle& o : w.Obstacles) o.Visible = false;
  }
  // Stores 1..4; a stored 4 reduces to 0 on the next call, restarting at Shape1.
  w.ObstacleClickCount = c + 1;
}

}  // namespace swarm
