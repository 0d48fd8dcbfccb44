// Settings by name, for the headless runner's --set and for tests.
#pragma once

#include <string>
#include <vector>

#include "sim/world.h"

namespace swarm {

// Sets the setting or counter called name from text; an empty string on
// success, else why not (unknown name, or a value that is not a number).
std::string SetSettingByName(World& w, const std::string& name, const std::string& value);

}  // namespace swarm
