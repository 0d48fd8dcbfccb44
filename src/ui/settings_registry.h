// Settings by name, for the headless runner's --set and for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/parameters.h"
#include "sim/world.h"

namespace swarm {

// Writes the setting or counter called name (its World field or plain name) from
// text into the world's field alone: no control follows and nothing is journalled, so
// this is for tests of the core at its extremes; scripts go through the form's
// SetParameter. An empty string on success, else why not (unknown name, or a value
// that is not a number or is outside the setting's range, named with the range).
std::string SetSettingByName(World& w, const std::string& name, const std::string& value);

// Why a size chosen at start cannot be set afterwards.
std::string FixedAtStartMessage(const Parameter& p);

// The range a whole-number setting accepts; false for other names.
bool IntegerSettingRange(const std::string& name, int64_t* lo, int64_t* hi);

// The setting's value as text SetSettingByName reads back; empty for an unknown name.
std::string SettingText(const World& w, const std::string& name);

// What a setting is, for the listings: kind "integer" (Lo..Hi), "boolean" or "real"
// (any finite number), the value a new world holds and a one-line meaning.
struct SettingInfo {
  std::string Name, Plain, Kind, Default, Meaning, Unit, Control, Values;
  int64_t Lo = 0, Hi = 0;
};
std::vector<SettingInfo> SettingInfos();

// The names SetSettingByName accepts, for walking every setting.
std::vector<std::string> SettingNames();

}  // namespace swarm
