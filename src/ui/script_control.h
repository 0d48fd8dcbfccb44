// What a script does to the form by name, shared by swarm-batch and the Python module,
// so both accept and refuse exactly the same things with the same words.
#pragma once

#include <optional>
#include <string>

#include "sim/world.h"
#include "ui/form.h"

namespace swarm {

// Operates the control called name as the panel would, running its handler: a track bar
// takes a position in its range, a radio group an existing item index, an edit box a
// text, a button, panel or timer no value. Empty on success, else why not; a refused
// value changes nothing.
std::string OperateControl(Controller& form, const std::string& name, const std::optional<std::string>& value);

// Why a script cannot click the button or panel called name (its whole effect lies
// outside the world: a file, a dialog, the window); empty when it can.
std::string ButtonRefusal(const std::string& name);

// One line per live agent: index, X, Y, Z, DX, DY, the reals with 21 significant digits.
std::string DumpText(const World& w);
// The same with the depth velocity too: index, X, Y, Z, DX, DY, DZ.
std::string DumpTextWithDepth(const World& w);

}  // namespace swarm
