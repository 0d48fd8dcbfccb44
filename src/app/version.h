// The program's version, for --version and the About box.
#pragma once

namespace swarm {

constexpr const char* kProgramVersion = "1.0.0";

}  // namespace swarm
