// The display gestures apart from any widget set: the mouse state read as one
// small integer, the gesture each code selects, and the nearest-agent pick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>


#include "sim/world.h"

namespace swarm {

// What accompanies a mouse event: modifier keys, every button held (for a
// press, the pressed one included) and whether it is the second press of a
// double-click.
struct MouseState {
  bool Shift = false;        // Shift key held
  bool Alt = false;          // Alt key held
  bool Ctrl = false;         // Ctrl key held
  bool Left = false;         // left button down
  bool Right = false;        // right button down
  bool Middle = false;       // middle (wheel) button down
  bool DoubleClick = false;  // second press of a double-click
};

// Bits: Shift 1, Alt 2, Ctrl 4, left 8, right 16, middle 32, double-click 64.
int32_t MouseStateCode(const MouseState& state);

// A mouse state code by name, as swarm-batch --gesture takes it: the held keys and
// buttons joined by '-', in the order shift, alt, ctrl, left, right, middle, double
// ("ctrl-left" is 12, "shift-middle" 33).
std::string GestureName(int32_t code);
// Reads such a name (in any order) or a plain code 0..127; false for anything else.
bool ParseGestureName(const std::string& name, int32_t* code);

enum class Gesture { None, FixCursor, Musician, Colour, Obstacles, TogglePanel, Probe, Launch };

// Exact match only: a code with any further bit selects no gesture.
Gesture GestureForCode(int32_t code);

// The slot below Population nearest to (x, y) by truncated city-block distance,
// lowest index on ties; none when no slot lies nearer than 1000. Every slot below
// Population counts, alive or not; a slot whose distance is not a number is skipped.
std::optional<int32_t> PickNearestAgent(const World& w, int32_t x, int32_t y);

// Obstacle sizes of Shape1..Shape3; they never change.
constexpr int32_t kObstacleWidth[3] = {188, 60, 321};
constexpr int32_t kObstacleHeight[3] = {170, 329, 73};

// Ctrl-left-click at (x, y): places Shape1, Shape2, Shape3 in turn with their
// top-left corner 15 pixels left of and above the click; every fourth click hides
// all three.
void PlaceObstacle(World& w, int32_t x, int32_t y);

}  // namespace swarm
