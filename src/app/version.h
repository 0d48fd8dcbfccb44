// The program's version, for --version and the About box; it comes from the project's version in CMake.
#pragma once

#include "build_commit.h"

namespace swarm {

constexpr const char* kProgramVersion = SWARM_VERSION;
// The commit the build came from (git describe at configure time).
constexpr const char* kProgramCommit = SWARM_COMMIT;

}  // namespace swarm
