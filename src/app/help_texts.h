// Words the program says about itself: control tooltips, the help page, the About box.
#pragma once

#include <QString>
#include <cstdint>

namespace swarm {

class Control;

// What a control does, and its gesture or key where it has one.
QString ToolTipFor(const Control& control);
// The help page (rich text): a short guide, the gestures and the keys.
QString HelpText();
QString AboutText(uint32_t seed);

}  // namespace swarm
