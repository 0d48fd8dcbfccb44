// The parameters: every value a person or a script can change, each declared once
// with its plain name, the names files and scripts already use for it (the World
// field, the panel control), its type, range, unit and meaning, and how a value
// reaches the world. Listings, tooltips, the settings door and the panel read them here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "sim/world.h"

namespace swarm {

enum class ParameterType { Integer, Boolean, Real };

// How the panel control named by a parameter holds its value, so that a value set by
// name goes in through that control and its handler, as a person's change does.
enum class ControlLink {
  None,         // no control: the setter writes the field
  Position,     // the control's position or item index is the value
  ItemPlusOne,  // item i is the value i + 1
  Flag,         // item 1 is true, item 0 false
  FlagFirst,    // item 0 is true, item 1 false
  FromMax,      // position = the bar's maximum - value
  Items,        // item i is the i-th value of the parameter's item values
  DepthBar,     // position = value + 100; the values -1..1 do not occur
  CyanBar,      // value = level * 0x010100, position = 255 - level
};

// The upper end of a whole-number range, where it is not a constant.
enum class RangeTop {
  Fixed,          // Hi
  MaxPopulation,  // the largest population
  LastAgent,      // the largest population - 1
};

struct Parameter {
  const char* Name;     // plain name: sight_radius
  const char* Field;    // the World field's name in sessions and scripts: SightRadius
  const char* Control;  // the panel control that sets it ("" none)
  ControlLink Link;
  ParameterType Type;
  int64_t Lo, Hi;  // whole numbers and booleans: the values accepted
  RangeTop Top;
  const char* Unit;     // "" when none
  const char* Meaning;  // one line
  std::variant<int32_t World::*, bool World::*, Real World::*> Member;
  bool FixedAtStart = false;  // chosen before the world starts (--world); never set at run time
  std::span<const int32_t> ItemValues = {};  // ControlLink::Items
};

// In the order of the listings.
std::span<const Parameter> Parameters();
// By plain name, field name or control name; null when none.
const Parameter* FindParameter(std::string_view name);
// The parameter a panel control (or the box that shows its value) sets; null when none.
const Parameter* ParameterOfControl(std::string_view control);

// The largest population a world of the default capacity holds.
int32_t MaxPopulation();
// The whole numbers p accepts (its range; 0..1 for a boolean) in a world that holds at
// most capacity agents (--max-agents).
int64_t RangeLo(const Parameter& p);
int64_t RangeHi(const Parameter& p, int32_t capacity = kDefaultCapacity);
// "1..800 pixels", "0/1", "any finite number".
std::string RangeDescription(const Parameter& p, int32_t capacity = kDefaultCapacity);

// A value read from text and checked against the range: the whole number (0/1 for a
// boolean) or the real. Empty error on success, else one naming the value and the range.
struct ParameterValue {
  int64_t Whole = 0;
  Real Number = 0;
};
std::string ParseParameterValue(const Parameter& p, const std::string& text, ParameterValue* out,
                                int32_t capacity = kDefaultCapacity);

// The value as text that ParseParameterValue reads back.
std::string ParameterText(const World& w, const Parameter& p);
// The value a new world holds.
std::string ParameterDefault(const Parameter& p);
// Writes a checked value into the world's field (no control, no consequence).
void WriteParameter(World& w, const Parameter& p, const ParameterValue& v);

// The control position that holds value v of p, for a parameter with a control whose
// range is lo..hi (max: the bar's maximum); none when the control cannot show v.
std::optional<int32_t> ControlValueFor(const Parameter& p, int64_t v, int32_t max);
// The field value a control position gives; none when the link has no inverse.
std::optional<int64_t> FieldValueFor(const Parameter& p, int32_t position, int32_t max);

// The stop limits and render intervals the panel's radio items choose, by item.
std::span<const int32_t> StopAtItems();
std::span<const int32_t> RenderIntervalItems();

}  // namespace swarm
