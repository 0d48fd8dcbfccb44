#include "app/help_texts.h"

#include <map>
#include <string>

#include "ui/controls.h"

namespace swarm {

namespace {

// Controls whose purpose their caption does not tell.
const std::map<std::string, const char*>& Specific() {
  static const std::map<std::string, const char*> texts = {
      {"GroupBoxControls", "The control panel. Drag its background to move it; a wheel click on the display hides "
                           "or shows it."},
      {"ButtonRun", "Run the simulation until stopped (Space)"},
      {"ButtonStep", "Advance the simulation by one step (S)"},
      {"ButtonStop", "Stop the run (Space)"},
      {"ButtonReset", "Place a new population of agents"},
      {"Panel1", "Exit the program (Ctrl+Q); asks first when a run is going on or the world is unsaved"},
      {"RadioGroupStopAt", "Stop the run by itself after this many iterations"},
      {"EditIterations", "Iterations counted since start-up"},
      {"TrackBarSimSpeed", "Simulation speed: a pause between steps, left slow, right fast"},
      {"EditDelay", "The pause between steps"},
      {"TrackBarPopulation", "Number of agents"},
      {"EditPop", "Number of agents: type a whole number"},
      {"EditFocus", "Takes the keyboard focus away from the other controls"},
      {"ButtonClear", "Clear the display now"},
      {"RadioGroupClearScreenTimer", "Clear the display by itself every so many seconds"},
      {"ButtonRenderNow", "Redraw the display now"},
      {"RadioGroupRenderInterval", "Draw the display every so many steps"},
      {"RadioGroupSpace", "The topology of the world's space"},
      {"EditEvolvedNewAgents", "Agents born by evolution so far"},
      {"RadioGroupAuto", "Let the program change the settings by itself while it runs"},
      {"ButtonSavePopulation", "Save the agents to a file (Ctrl+S)"},
      {"ButtonOpenPopulation", "Open agents saved earlier"},
      {"ButtonSaveImage", "Save the display as a picture (Ctrl+E)"},
      {"GroupBoxLaunchSites", "Where launched agents or asteroids start: Mars, Jupiter, the radius, the top"},
      {"ButtonLaunchAsteroidsFromMars", "Launch agents or asteroids from Mars"},
      {"ButtonLaunchAsteroidsFromJupiter", "Launch agents or asteroids from Jupiter"},
      {"ButtonLaunchAsteroidsFromRadius", "Launch agents or asteroids from the radius"},
      {"ButtonLaunchAsteroidsFromTop", "Launch agents or asteroids from the top of the screen"},
      {"GroupBox7", "Track and probe one agent: shift-wheel-click an agent on the display to pick it"},
      // The probe's read-outs: a snapshot of the agent picked last, not updated as it moves.
      {"EditWho", "Probed agent: its tag (its number)"},
      {"EditX", "Probed agent: x position, pixels"},
      {"EditY", "Probed agent: y position, pixels"},
      {"EditDX", "Probed agent: velocity across, pixels per step"},
      {"EditDY", "Probed agent: velocity down, pixels per step"},
      {"EditDir", "Probed agent: heading in radians, -\u03C0 to \u03C0, clockwise from the right"},
      {"EditVel", "Probed agent: speed, pixels per step"},
      {"EditAlive", "Probed agent: alive (1) or not"},
      {"EditNN", "Probed agent: its nearest neighbour field"},
      {"EditNNR", "Probed agent: the agent ahead of it (rule 10)"},
      {"EditAge", "Probed agent: age"},
      {"EditHunger", "Probed agent: hunger"},
      {"EditSex", "Probed agent: sex (0 or 1)"},
      {"EditWealth", "Probed agent: wealth"},
  };
  return texts;
}

// "TrackBarColorRange" -> "color range".
QString Words(const std::string& name, const std::string& prefix) {
  QString out;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (std::isupper(static_cast<unsigned char>(c)) && !out.isEmpty()) out += ' ';
    out += QChar(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

QString Caption(const Control& c) { return QString::fromStdString(c.Caption).replace("&&", "&").trimmed(); }

}  // namespace

QString ToolTipFor(const Control& c) {
  if (auto it = Specific().find(c.Name()); it != Specific().end()) return QString::fromUtf8(it->second);
  const std::string& name = c.Name();
  switch (c.Kind()) {
    case ControlKind::RadioGroup:
      return Caption(c) + ": click one item to choose it";
    case ControlKind::TrackBar:
      return "Drag to set the " + Words(name, "TrackBar") + "; its value shows in the box beside it";
    case ControlKind::Edit: {
      const auto& edit = static_cast<const EditBox&>(c);
      return edit.Input ? "The " + Words(name, "Edit") + ": type a whole number"
                        : "Shows the " + Words(name, "Edit");
    }
    case ControlKind::Button:
    case ControlKind::Panel:
    case ControlKind::GroupBox: {
      // A caption of symbols only says nothing; the control's name does.
      const QString caption = Caption(c);
      for (QChar ch : caption)
        if (ch.isLetter()) return caption;
      return Words(name, c.Kind() == ControlKind::Button  ? "Button"
                         : c.Kind() == ControlKind::Panel ? "Panel"
                                                          : "GroupBox");
    }
    case ControlKind::Memo:
      return "Notes played and what the probe reports, newest at the bottom";
    case ControlKind::Shape:
      return "The colour in use";
    default:
      return {};
  }
}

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
