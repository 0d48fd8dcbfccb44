// The session file: everything the next step depends on, so a run saved and
// opened again continues exactly where it stood. JSON (nlohmann-json), with a
// format number; written whole and only ever read whole.
//
// Reals are kept bit for bit: an 80-bit long double as its 10 bytes in 20 hex
// digits, sign and exponent first ("3fff8000000000000000" is 1), a double as its
// 16 hex digits and a float as its 8. Whole numbers and flags are JSON numbers
// and booleans.
//
// Reading parses the whole text into a separate Session and checks every field
// (present, of its kind, in its range, a NaN or infinity only where agents can
// run away to one) before anything is handed back: a bad file changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/limits.h"
#include "sim/world.h"

namespace swarm {

constexpr int32_t kSessionFormat = 1;

// One control of the panel as the session keeps it; the controller checks the
// names and kinds against its own form.
struct SessionControl {
  std::string Name;      // the control's name
  std::string Kind;      // "bar", "radio", "edit" or "timer"
  int32_t Value = 0;     // bar position, radio item index or timer interval (ms)
  int32_t Max = 0;       // bar maximum (some bars take theirs from the world size)
  std::string Text;      // edit text
  bool Enabled = false;  // timer running
  bool operator==(const SessionControl&) const = default;
};

struct Session {
  Session();
  Session(const Session& other);
  Session& operator=(const Session& other);

  uint32_t Seed = 0;                     // seed the run started from; the generator state is in State
  std::unique_ptr<World> State;          // the world; its neighbour grid and scan choice are not kept
  std::vector<SessionControl> Controls;  // the panel's positions, in form order
  int32_t BitmapWidth = 0;               // the off-screen picture, 0 x 0 when not kept
  int32_t BitmapHeight = 0;
  std::vector<uint32_t> Pixels;  // 0xAARRGGBB, row by row
};

// The session as text; never fails.
std::string FormatSession(const Session& s);

// The session as an exact byte image, to tell states apart cheaply (a chain of hashes
// over a run's steps): every field FormatSession writes but the picture, in its order and
// to the bit, as fixed-width little-endian bytes, a real as its sign, exponent and
// significand. The same from every processor; never read back.
std::string SessionStateBytes(const Session& s);
// The same for a session of seed, w and controls, appended to *image.
void AppendSessionStateBytes(uint32_t seed, const World& w, const std::vector<SessionControl>& controls,
                             std::string* image);

// Parses a whole session text into *out. An empty string on success, else the
// reason, naming the field ("agents[12].X: not 20 hex digits"); *out is then untouched.
// Given the size of the world it is for, a session of another size is refused as soon
// as its settings are read, before its agents and picture are.
std::string ParseSession(std::string_view text, Session* out, int32_t worldWidth = 0, int32_t worldHeight = 0);

// Why an edit box cannot hold text, or "": longer than kMaxEditTextBytes, or not UTF-8.
// The same check guards what enters an edit box and what a session may hold.
std::string EditTextProblem(std::string_view text);

// Puts a session's world into w: every kept field; w keeps its own neighbour
// grid and scan choice, which hold no state between steps.
void ApplySessionWorld(const World& from, World& w);

}  // namespace swarm
