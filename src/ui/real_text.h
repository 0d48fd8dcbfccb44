// Reals as the read-outs show them: rounded to double precision, general
// format with up to 15 significant digits, "." as the decimal point and a bare
// exponent ("1.5E-7", "1E20"), the way the widget set converts a real to text.
#pragma once

#include <string>

#include "sim/world.h"

namespace swarm {

std::string RealText(Real v);

}  // namespace swarm
