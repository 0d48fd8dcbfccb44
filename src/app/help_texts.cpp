#include "app/help_texts.h"

#include <string>

#include "ui/control_meaning.h"
#include "ui/controls.h"

namespace swarm {

QString ToolTipFor(const Control& c) { return QString::fromStdString(ControlMeaning(c)); }

QString HelpText() {
  return QStringLiteral(
      "<h3>Swarm Simulator</h3>"
      "<p>Agents move over the display by the rule in force. <b>Run</b> starts them, <b>Stop</b> halts them, "
      "<b>Step</b> moves them once. The panel sets the world, the rules, the look, the music and what is "
      "tracked; every control tells what it does when the pointer rests on it.</p>"
      "<h4>Keys</h4><table>"
      "<tr><td><b>Space</b></td><td>run / stop</td></tr>"
      "<tr><td><b>S</b></td><td>one step</td></tr>"
      "<tr><td><b>Arrow keys</b></td><td>steer agent 0 (it turns blue). They never move a panel control, "
      "whatever has the focus; use Tab and Shift+Tab to move between the controls.</td></tr>"
      "<tr><td><b>Ctrl+S</b></td><td>save the population</td></tr>"
      "<tr><td><b>Ctrl+E</b></td><td>export the picture</td></tr>"
      "<tr><td><b>F1</b></td><td>this help</td></tr>"
      "<tr><td><b>Ctrl+Q</b></td><td>quit (asks first when running or unsaved)</td></tr></table>"
      "<h4>Mouse on the display</h4><table>"
      "<tr><td><b>Right click</b></td><td>the pop-up menu</td></tr>"
      "<tr><td><b>Wheel click</b></td><td>hide or show the panel</td></tr>"
      "<tr><td><b>Shift + wheel click</b></td><td>pick the agent to track and probe</td></tr>"
      "<tr><td><b>Ctrl + click</b></td><td>place or remove an obstacle</td></tr>"
      "<tr><td><b>Double click</b></td><td>fix the cursor where it is; move to free it</td></tr></table>"
      "<h4>The panel</h4><p>Drag its background to move it; it always keeps a corner on the screen. "
      "On a screen smaller than the panel it scrolls. Its place is remembered for the next start.</p>"
      "<h4>Music</h4><p>The pop-up menu's <b>MIDI Output</b> chooses what plays the musicians' notes: the "
      "built-in synthesizer or a system MIDI port. The choice is remembered by the port's name and used at "
      "the next start while that port is there. An output that gives no sound says so, and "
      "<b>Why no sound?</b> under it shows the whole reason.</p>");
}

QString AboutText(uint32_t seed) {
  return QStringLiteral("<h3>Swarm Simulator %1</h3><p>An agent-based swarm simulation.</p>"
                        "<p>Seed of this run: %2</p>")
      .arg(QStringLiteral(SWARM_VERSION), QString::number(seed));
}

}  // namespace swarm
