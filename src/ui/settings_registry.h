// Settings by name, for the headless runner's --set and for tests.
#pragma once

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

// The names SetSettingByName accepts, for walking every setting.
std::vector<std::string> SettingNames();

}  // namespace swarm
