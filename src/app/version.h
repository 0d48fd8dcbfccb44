// The program's version, for --version and the About box; it comes from the project's version in CMake.
#pragma once

namespace swarm {

constexpr const char* kProgramVersion = SWARM_VERSION;

}  // namespace swarm
