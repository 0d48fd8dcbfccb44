// Settings by name, for the headless runner's --set and for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/world.h"

namespace swarm {

// Sets the setting or counter called name from text; an empty string on
// success, else why not (unknown name, or a value that is not a number or is
// outside the setting's range, named with the range).
std::string SetSettingByName(World& w, const std::string& name, const std::string& value);

// The range a whole-number setting accepts; false for other names.
bool IntegerSettingRange(const std::string& name, int64_t* lo, int64_t* hi);

// The setting's value as text SetSettingByName reads back; empty for an unknown name.
std::string SettingText(const World& w, const std::string& name);

// What a setting is, for the listings: kind "integer" (Lo..Hi), "boolean" or "real"
// (any finite number), the value a new world holds and a one-line meaning.
struct SettingInfo {
  std::string Name, Kind, Default, Meaning;
  int64_t Lo = 0, Hi = 0;
};
std::vector<SettingInfo> SettingInfos();

// The names SetSettingByName accepts, for walking every setting.
std::vector<std::string> SettingNames();

}  // namespace swarm
