/*
 * Produces the help text for a control or a rule. ControlMeaning tries three sources in order: a
 * fixed text per control name, then the parameter table, then a text built from the control's kind
 * and its caption or name. The parameter table is used for a parameter's own control and for an
 * edit box tied to a parameter. Captions lose doubled ampersands and surrounding blanks; names
 * drop their type prefix and become lower-case words. RuleMeaning and RuleHint look up one line
 * per rule by index and give an empty string outside the table.
 */
#include "ui/control_meaning.h"

#include <cctype>
#include <iterator>
#include <map>

#include "model/parameters.h"

namespace swarm {

namespace {

// Controls whose purpose their caption does not tell.
const std::map<std::string, const char*>& Specific() {
  // Built once, on the first call, and kept for the program's life; callers hold a reference into
  // it. An entry here wins over the parameter table and over every kind-based text.
  static const std::map<std::string, const char*> texts = {
      {"GroupBoxControls",
       "The control panel. Drag its background to move it; a wheel click on the display hides "
       "or shows it. The wheel scrolls it where it reaches past the screen."},
      {"GroupBox11", "Running the simulation, the population, the display and the world's space"},
      {"GroupBox6", "When the display is cleared and drawn"},
      {"GroupBox5", "Save the agents to a population file or open one"},
      {"GroupBox4", "Save the display as a picture"},
      {"GroupBoxLaunchVelocity", "The speed launched agents start with"},
      {"ButtonRun", "Run the simulation until stopped (Space)"},
      {"ButtonStep", "Advance the simulation by one step (S)"},
      {"ButtonStop", "Stop the run (Space)"},
      {"ButtonReset", "Place a new population of agents at random, and set the iterations back to 0"},
      {"Panel1", "Exit the program (Ctrl+Q); asks first when a run is going on or the session is not saved"},
      {"RadioGroupStopAt",
       "Stop a run by itself once the iterations counter (Itns) reaches this many hundred "
       "thousand; \u221E never stops"},
      {"EditIterations",
       "Itns: iterations counted since the last reset. A run counts two per step, a single Step "
       "one"},
      {"TrackBarSimSpeed", "Simulation speed: a pause after every step, long to the left, none to the right"},
      {"EditDelay", "The pause after every step, in milliseconds"},
      {"EditFocus", "A place for the keyboard focus: click here so that no panel control takes the keys"},
      {"ButtonClear", "Clear the display now (the agents are drawn again as they move)"},
      {"RadioGroupClearScreenTimer",
       "Clear the display by itself every so many seconds (useful with trails on)"},
      {"ButtonRenderNow", "Draw every agent on the display now"},
      {"RadioGroupRenderInterval", "Show the display every so many steps: fewer pictures, faster runs"},
      {"RadioGroupSpace",
       "What happens at the world's edges: walls, wrap-around, no edges, or agents that leave "
       "replaced by new ones (F1 has a page on each)"},
      {"EditEvolvedNewAgents", "Agents that left the world and were replaced by new ones in an Evolve space"},
      {"RadioGroupAuto",
       "On: timers keep changing the rule, colours, sliders and population while it runs, an "
       "unattended show"},
      {"ButtonSavePopulation", "Save the agents to a population file (Ctrl+S)"},
      {"ButtonOpenPopulation", "Open agents saved earlier in a population file"},
      {"ButtonSaveImage", "Save the display as a picture: PNG, SVG or BMP by the name's extension (Ctrl+E)"},
      {"GroupBox1", "How agents are drawn: size, shape, colour scheme, trails and pen"},
      {"TrackBarSize", "Size of the agents' shapes, in pixels"},
      {"RadioGroupAgentViz",
       "Shape of the agents: triangles that point where they go (fixed or growing with "
       "speed), squares or thin lines"},
      {"RadioGroupColor",
       "How agents are coloured: their own colour, or by speed, time, heading, neighbours or "
       "number; 11 draws a red/cyan 3D picture"},
      {"RadioGroupSpectrum",
       "The colours a scheme runs through: the full spectrum or one band of it (K-B black to "
       "blue ... M-W magenta to white)"},
      {"RadioGroupTrail",
       "Yes: agents are not erased as they move, so they leave their paths on the display"},
      {"RadioGroupOutline", "The pen that outlines each shape: black, or the shape's own colour"},
      {"RadioGroupPenWidth", "Width of the outline pen in pixels"},
      {"TrackBarColorRange",
       "How much speed, time or neighbours one pass through the colours takes: small values "
       "change colour quickly"},
      {"TrackBarDepth",
       "3D picture (colour scheme 11): how far apart the red and cyan images of an agent are"},
      {"TrackBarCyan", "3D picture (colour scheme 11): the balance of red against cyan, for your glasses"},
      {"TrackBarMeasureRadius",
       "Draws two white lines this far above and below the middle of the display, a ruler "
       "for the sight radius; 0 draws none"},
      {"GroupBox8", "The rule every agent follows, and what it sees"},
      {"TrackBarIndependence",
       "Independence: how much an agent keeps its own heading against what it sees. Under "
       "the orbit rules: the strength of gravitation"},
      {"TrackBarVariance", "Variation: a random wobble added to every turn, in thousandths of a radian"},
      {"GroupBox3", "Whom each agent seeks under rules 6, 7 and 10"},
      {"ButtonFollowRandomAgent", "Every agent seeks an agent drawn at random"},
      {"ButtonFollowNext", "Every agent seeks the next one, the last seeks agent 0: one ring"},
      {"ButtonFollow139Hierarchy",
       "A tree: agents 1 to 3 seek agent 0, agents 4 to 6 seek agent 1, and so on; "
       "agent 0 seeks one at random"},
      {"ButtonFollowThree", "Every agent seeks one of agents 0, 1 and 2, drawn at random"},
      {"RadioGroupAgent0Follows",
       "Y: agent 0 seeks the cursor instead of its assigned agent, so the others follow "
       "your mouse"},
      {"GroupBox13", "Place all agents but 0 and 1 in a launch and shoot them off (for the orbit rules)"},
      {"GroupBoxLaunchSites",
       "Where launched agents or asteroids start: Mars, Jupiter, below the sun, the top"},
      {"ButtonLaunchAsteroidsFromMars", "Launch the agents outward from a small ring around Mars (agent 0)"},
      {"ButtonLaunchAsteroidsFromJupiter", "Launch the agents outward from a ring around Jupiter (agent 1)"},
      {"ButtonLaunchAsteroidsFromRadius",
       "Line the agents up below the sun, all moving left at the launch velocity"},
      {"ButtonLaunchAsteroidsFromTop", "Line the agents up along the top edge, falling straight down"},
      {"TrackBarLaunchVelocity", "Launch velocity, in thousandths of a pixel per step"},
      {"EditLaunchVelocity",
       "Launch velocity in thousandths of a pixel per step: type a whole number, 1 to 5000"},
      {"GroupBox2", "Two agents play notes from their movement through MIDI"},
      {"RadioGroupSound", "Y: the musicians play (shift-left-click an agent to make it a musician)"},
      {"RadioGroupVoices", "How many musicians play: 1 or 2"},
      {"RadioGroupKeyboard", "The keyboard the notes are taken from: 7 white keys or 47 keys"},
      {"RadioGroupBeatsPerSecond", "How many notes each musician plays per second"},
      {"RadioGroupInstrument1", "The instrument of the first musician"},
      {"RadioGroupInstrument2", "The instrument of the second musician"},
      {"RadioGroupObstacles",
       "Y: agents bounce off the grey obstacles; N: they pass through and the obstacles are "
       "hidden"},
      {"GroupBox10",
       "Colours of the agents' own (scheme 0 shows them): alt-left-click an agent to give it the "
       "selected colour"},
      {"ButtonSelectColor", "Choose the colour that alt-left-click and \"to all\" give"},
      {"ShapeColor", "The selected colour"},
      {"ButtonAllSelectedColor", "Give every agent the selected colour (shown by colour scheme 0)"},
      {"ButtonSetAllToCMYG",
       "Colour the agents cyan, magenta, yellow and green in turn (shown by colour scheme 0)"},
      {"GroupBox9", "Override the whole flock's motion at once"},
      {"TrackBarSetDirection",
       "Turn every agent to this heading, -\u03C0 to \u03C0 radians, keeping its speed"},
      {"EditSetDirection", "The heading set last; click it to sweep every agent through a round of headings"},
      {"EditDirX", "How many times the heading has been set"},
      {"TrackBarSetVelocity", "Give every agent this speed, 0.7 to 7 pixels per step, keeping its heading"},
      {"EditSetVelocity", "The speed set last; click it to sweep every agent through a range of speeds"},
      {"EditVelX", "How many times the speed has been set"},
      {"ButtonEqualizeVelocity", "Give every agent the launch velocity's speed"},
      {"ButtonFormRightLane", "Line every agent up on the middle line, all moving right"},
      {"Button1", "Put every agent at the same depth (for the 3D picture)"},
      {"GroupBox7", "Track and probe one agent: shift-wheel-click an agent on the display to pick it"},
      {"RadioGroupTrack", "Yes: only the tracked agent is drawn, so its path can be followed"},
      {"TrackBarTrackAgent", "The agent to track, by its number"},
      {"EditAgentToTrack", "The agent to track: type its number"},
      {"PanelNudgeLeft", "Track the agent before this one"},
      {"PanelNudgeRight", "Track the agent after this one"},
      {"MemoProbe", "Notes played and what the probe reports, newest at the bottom"},
      {"EditSize", "The agents' size, in pixels"},
      {"EditColorRange", "The colour range"},
      {"EditDepth", "The 3D depth"},
      {"EditCyan", "The red/cyan balance"},
      {"EditMeasureRadius", "Distance of the white lines from the middle, in pixels"},
      {"EditStubbornness", "The independence (or gravitation)"},
      {"EditVariance", "The variation, in thousandths of a radian"},
      // The probe's read-outs: a snapshot of the agent picked last, not updated as it moves.
      {"EditWho", "Probed agent: its tag (its number)"},
      {"EditX", "Probed agent: x position, pixels"},
      {"EditY", "Probed agent: y position, pixels"},
      {"EditDX", "Probed agent: velocity across, pixels per step"},
      {"EditDY", "Probed agent: velocity down, pixels per step"},
      {"EditDir", "Probed agent: heading in radians, -\u03C0 to \u03C0, clockwise from the right"},
      {"EditVel", "Probed agent: speed, pixels per step"},
      {"EditAlive", "Probed agent: alive (1) or not"},
      {"EditNN", "Probed agent: its nearest neighbour"},
      {"EditNNR", "Probed agent: the agent ahead of it (rule 10)"},
      {"EditAge", "Probed agent: age"},
      {"EditHunger", "Probed agent: hunger"},
      {"EditSex", "Probed agent: sex (0 or 1)"},
      {"EditWealth", "Probed agent: wealth"},
  };
  return texts;
}

// What each rule does and what to look for, one line each.
constexpr const char* kRuleTips[] = {
    "Agents keep their heading and speed: straight lines",
    "Each agent takes its nearest neighbour's velocity exactly: pairs and strands move alike",
    "Each agent turns towards the average heading of the agents in sight: a flock forms",
    "Agents steer towards the cursor (left-click fixes or frees it)",
    "Agents steer away from the cursor (left-click fixes or frees it)",
    "Agents take their nearest neighbour's colour, without steering (shown by colour scheme 0)",
    "Each agent steers towards its assigned agent (Rand, Next, 1:3:9, 3 below)",
    "Seek the assigned agent, and speed up or slow down with the gap to the next agent",
    "Agents steer towards their nearest neighbour: clumps",
    "Agents steer away from their nearest neighbour: they spread out",
    "Follow the assigned agent, slowing as the gap ahead widens: waves of traffic",
    "Agents head for the centre of their quarter of a 1680 x 1050 area: four clusters",
    "Seek the nearest neighbour when farther than the sight radius, flee it when closer: even spacing",
    "Each agent places the next one on a fixed figure and seeks it: a Lissajous-like pattern",
    "Seek a nearest neighbour that is slower, flee one that is faster",
    "Flee the cursor inside the sight radius, seek it outside: a ring around the cursor",
    "Gravitation: agents orbit the cursor",
    "Agents are pushed away by five repulsors: the four corners and the centre",
    "Gravitation: agents orbit one sun in the middle",
    "Gravitation: agents orbit two suns side by side",
    "Gravitation: a sun with Mars and Jupiter (agents 0 and 1) as heavy planets",
    "Gravitation: a sun with Mars and Jupiter at their true, tiny masses",
    "Gravitation towards the bottom edge: agents fall to Earth",
};

// "TrackBarColorRange" -> "color range".
std::string Words(const std::string& name, const std::string& prefix) {
  // The caller passes the control's type prefix, and that many characters are skipped whatever
  // they are. Each capital after the first kept letter opens a new word, and every letter is
  // lower-cased: "EditAgentToTrack" with "Edit" gives "agent to track".
  std::string out;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    // No blank goes before the first letter, so the result never starts with a space; digits and
    // other characters are copied unchanged.
    if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) out += ' ';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// The caption as shown: "&&" is one ampersand, and no surrounding blanks.
std::string Caption(const Control& c) {
  std::string out;
  const std::string& s = c.Caption;
  // Each "&&" becomes one '&' by copying the first and skipping the second; a single '&' is copied
  // as it stands, so "A && B" gives "A & B".
  for (size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') ++i;
  }
  // Trims blanks, tabs and line ends at both ends: " Obstacles " gives "Obstacles". A caption of
  // blanks only gives an empty string.
  const size_t first = out.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  // find_last_not_of cannot return npos here, since a non-blank character was found at first.
  return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}

// "sight_radius" -> "sight radius".
std::string PlainWords(const char* name) {
  std::string out = name;
  for (char& ch : out)
    if (ch == '_') ch = ' ';
  return out;
}

// A control that holds a parameter says what the parameter table says of it.
std::string ParameterMeaning(const Control& c, const Parameter& p) {
  std::string meaning = p.Meaning;
  // Capitalises the first letter of the table's text so it can open a sentence; the rest keeps its
  // case.
  meaning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(meaning[0])));
  // The same range text serves both the own-control form and the edit-box forms below.
  const std::string range = RangeDescription(p);
  // The parameter's own control gets "Meaning (range)"; a radio group also points to the per-item
  // hints and F1.
  if (c.Name() == p.Control) {
    std::string out = meaning + " (" + range + ")";
    if (c.Kind() == ControlKind::RadioGroup) out += "; point at an item for what it does, F1 shows each";
    return out;
  }
  // Reached only for an edit box: ControlMeaning calls this for another kind only when it is the
  // parameter's own control, which returns above. The static_cast relies on that.
  const auto& edit = static_cast<const EditBox&>(c);
  // An edit box the user types into asks for a whole number within the parameter's range.
  if (edit.Input) return meaning + ": type a whole number, " + range;
  // A read-out names the parameter in plain words and adds its unit when the unit text has a first
  // character. A parameter named sight_radius with no unit gives "The sight radius, as the control
  // beside it sets it".
  return "The " + PlainWords(p.Name) + (*p.Unit ? std::string(", in ") + p.Unit : std::string()) +
         ", as the control beside it sets it";
}

}  // namespace

std::string ControlMeaning(const Control& c) {
  // The fixed texts come first, so a control listed there never reaches the parameter table or the
  // kind-based texts.
  if (auto it = Specific().find(c.Name()); it != Specific().end()) return it->second;
  // A parameter's text applies to its own control of any kind and to any edit box tied to it. A
  // control of another kind tied to a parameter falls through to the generic texts below.
  if (const Parameter* p = ParameterOfControl(c.Name());
      p && (c.Name() == p->Control || c.Kind() == ControlKind::Edit))
    return ParameterMeaning(c, *p);
  const std::string& name = c.Name();
  switch (c.Kind()) {
    case ControlKind::RadioGroup:
      // A radio group's text starts with its cleaned caption: a caption " Speed " would give
      // "Speed: click one item to choose it".
      return Caption(c) + ": click one item to choose it";
    case ControlKind::TrackBar:
      // Words drops the TrackBar prefix, so a name such as TrackBarFooBar gives "Drag to set the
      // foo bar; ...".
      return "Drag to set the " + Words(name, "TrackBar") + "; its value shows in the box beside it";
    case ControlKind::Edit: {
      // Kind Edit makes the static_cast to EditBox valid; Input tells a box the user types into
      // from a read-out.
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
      // One letter, or one byte of 0x80 or above, is enough to use the caption. An empty caption
      // has no such byte, so it also falls back to the name.
      for (unsigned char ch : caption)
        if (std::isalpha(ch) || ch >= 0x80) return caption;
      // The prefix matches the kind: a Button named ButtonFollowNext would give "follow next".
      return Words(name, c.Kind() == ControlKind::Button  ? "Button"
                         : c.Kind() == ControlKind::Panel ? "Panel"
                                                          : "GroupBox");
    }
    // Any memo without a fixed text gets the probe memo's wording.
    case ControlKind::Memo:
      return "Notes played and what the probe reports, newest at the bottom";
    // Any shape without a fixed text.
    case ControlKind::Shape:
      return "The colour in use";
    // Any other kind, such as a label, gets an empty text.
    default:
      return {};
  }
}

std::string RuleMeaning(int rule) {
  // The count comes from the array itself, so a line added to kRuleTips extends the accepted
  // range.
  constexpr int count = static_cast<int>(std::size(kRuleTips));
  // Negative or too-large rule numbers, such as -1, give an empty string.
  if (rule < 0 || rule >= count) return {};
  return kRuleTips[rule];
}

std::string RuleHint(int rule) {
  // An empty meaning stays empty, so no hint is shown for a rule outside the table; otherwise the
  // pointer to F1 is appended.
  const std::string meaning = RuleMeaning(rule);
  return meaning.empty() ? meaning : meaning + " (F1: the rule's page, with a picture)";
}

}  // namespace swarm
