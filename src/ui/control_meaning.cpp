#include "ui/control_meaning.h"

#include <cctype>
#include <map>

namespace swarm {

namespace {

// Controls whose purpose their caption does not tell.
const std::map<std::string, const char*>& Specific() {
  static const std::map<std::string, const char*> texts = {
      {"GroupBoxControls",
       "The control panel. Drag its background to move it; a wheel click on the display hides "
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
std::string Words(const std::string& name, const std::string& prefix) {
  std::string out;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// The caption as shown: "&&" is one ampersand, and no surrounding blanks.
std::string Caption(const Control& c) {
  std::string out;
  const std::string& s = c.Caption;
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') ++i;
  }
  const size_t first = out.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string ControlMeaning(const Control& c) {
  if (auto it = Specific().find(c.Name()); it != Specific().end()) return it->second;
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
      // A caption of symbols only says nothing; the control's name does. Any byte
      // of a multi-byte character counts as a letter.
      const std::string caption = Caption(c);
      for (unsigned char ch : caption)
        if (std::isalpha(ch) || ch >= 0x80) return caption;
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

}  // namespace swarm
