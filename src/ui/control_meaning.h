// What a control does, in one line: the text of its tooltip, and of the control
// listings of swarm-batch and the Python module.
#pragma once

#include <string>

#include "ui/controls.h"

namespace swarm {

// What the control does, and its gesture or key where it has one (UTF-8).
std::string ControlMeaning(const Control& control);
// What rule (0 to 22) does and what to look for, in a sentence; empty for no rule.
std::string RuleMeaning(int rule);
// The tooltip of a rule's own item on the panel: what it does, and where its help page
// (with a picture) is; empty for no such rule.
std::string RuleHint(int rule);

}  // namespace swarm
