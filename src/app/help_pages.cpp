// The help window's pages: a guide from the first start to the command-line
// tools, and one page per rule with the picture the program draws of it.
#include <QStringList>

#include "app/help_texts.h"
#include "app/rule_pictures.h"
#include "measure/measures.h"

namespace swarm {

namespace {

// The rule pages: caption, what the rule does, what to look for.
struct RuleText {
  // Starts with the rule's number and serves as link text, page heading ("Rule " is put before it)
  // and contents title, so it reads for example "Rule 0 Ignore everyone".
  const char* Caption;
  // Put into the page as rich text without escaping, so any markup in it takes effect; it becomes
  // the page's first paragraph.
  const char* Does;
  // Also rich text, unescaped, placed after the bold "What to look for:" label.
  const char* LookFor;
};

constexpr RuleText kRules[] = {
    {"0 Ignore everyone", "Nothing steers the agents: each keeps the heading and speed it has.",
     "Straight paths. After another rule, the agents simply carry on as that rule left them, so this is the "
     "way to "
     "freeze a flock's motion and watch it drift."},
    {"1 Copy nearest neighbor",
     "Each agent takes the velocity of its nearest neighbour, exactly, with no blending and no variation.",
     "Pairs and short strands that move as one; a velocity spreads through the crowd and soon only a few "
     "headings "
     "are left."},
    {"2 Average agents in sight",
     "Each agent gathers the agents inside its sight square (Sight Radius pixels each way), adds their "
     "velocities "
     "to its own weighted by Independence, and turns towards that average heading, keeping its speed. "
     "Variation "
     "adds a random wobble to each turn.",
     "A flock: neighbours line up and move together. A small sight radius gives many small flocks, a large "
     "one a "
     "single stream; high Independence makes agents slow to join in."},
    {"3 Seek cursor (left-click fix/free)",
     "Each agent turns towards the cursor, keeping its speed. The cursor follows the mouse over the display; "
     "a "
     "left click fixes it where it is, another frees it.",
     "Agents stream towards the pointer and overshoot it, circling round it like moths."},
    {"4 Flee cursor (left-click fix/free)",
     "The mirror of rule 3: each agent turns directly away from the cursor.",
     "An empty hole around the pointer; agents pile up at the walls in a bounded space, or wrap round in the "
     "toroidal one."},
    {"5 Copy nearest neighbor's color",
     "Each agent takes its nearest neighbour's own colour. Nothing steers: speeds and headings stay.",
     "Only colour scheme 0 (Assigned by User) shows agents' own colours: colour a few agents "
     "(alt-left-click, or "
     "\"CMYG to all\") and watch the colours spread and take over areas."},
    {"6 Seek assigned individual",
     "Each agent turns towards the agent assigned to it (at start every agent seeks agent 0). The buttons "
     "Rand, "
     "Next, 1:3:9 and 3 assign new targets; with Cursor Y, agent 0 seeks the cursor instead.",
     "With everyone after agent 0, a swarm chases one leader; with Next, a ring chases its own tail; with "
     "1:3:9, a "
     "tree of small groups under leaders."},
    {"7 ... empty ...",
     "Not empty: first exactly rule 6, then each agent scales its speed by how much the distance to the next "
     "agent "
     "(by number) grew or shrank since its last step.",
     "Like rule 6, but agents bunch and spread along the chain of numbers: speeds swing up and down."},
    {"8 Seek nearest neighbor", "Each agent turns towards its nearest neighbour, keeping its speed.",
     "Tight clumps and pairs spinning about each other."},
    {"9 Flee nearest neighbor", "Each agent turns directly away from its nearest neighbour.",
     "Agents spread out evenly over the whole world, each keeping others at a distance."},
    {"10 Traffic Density Waves",
     "Each agent seeks its assigned agent as in rule 6 and watches the gap to the agent ahead (the next by "
     "number): when the gap widens it slows, when it narrows it speeds up, its speed kept between 0.01 and "
     "0.5 "
     "pixels per step. Choosing the rule sets the size to 20.",
     "Assign \"Next\" to make one ring: jams form and travel backwards along the queue, as on a motorway."},
    {"11 Seek Four Points",
     "Each agent heads for the middle of its quarter of a 1680 x 1050 pixel area: (420, 262), (420, 787), "
     "(1260, "
     "262) or (1260, 787), blending that direction with its own by Independence.",
     "Four clusters, fixed in pixels: on a smaller screen some lie outside the world."},
    {"12 Seek if dist>radius, else flee",
     "Each agent seeks its nearest neighbour when that is farther than the sight radius and flees it when it "
     "is "
     "closer.",
     "Agents keep their nearest neighbour at about the sight radius: an even spacing, like a lattice, that "
     "changes "
     "with the Sight Radius slider."},
    {"13 Seek Lissajous figure",
     "Each agent places the agent after it on a fixed figure (x from a tangent, y from a sine of its number) "
     "and "
     "then steers towards it.",
     "A fixed pattern centred on (840, 525) with long arms where the tangent runs away; agents flicker along "
     "it."},
    {"14 Seek slower, flee faster",
     "Each agent seeks its nearest neighbour if that one is no faster than itself, and flees it if it is "
     "faster.",
     "Fast agents end up chased by slow ones; clusters form and burst as speeds change."},
    {"15 Seek radius from cursor",
     "Each agent flees the cursor while closer than the sight radius and seeks it when farther.",
     "A ring of agents round the cursor, its radius the Sight Radius slider."},
    {"16 Orbit cursor",
     "Gravitation: the cursor pulls every agent with a force that falls with the square of the distance; the "
     "Independence slider (now labelled Gravitation) sets its strength. Choosing any rule from 16 to 21 "
     "switches "
     "to thin lines with trails, gravitation 1000 and the Evolve Ran space.",
     "Orbits round the pointer: ellipses, slingshots, and agents flung out of the world and replaced."},
    {"17 Orbit 5 repulsors",
     "Five bodies push agents away instead of pulling: the four corners and the middle of the world, each at "
     "a "
     "tenth of the gravitation.",
     "Curved paths bending away from the middle and the corners."},
    {"18 Orbit 1 Sun", "Gravitation towards one yellow sun in the middle of the world.",
     "Ellipses and near misses round the sun; the trails draw the orbits."},
    {"19 Orbit 2 Suns", "Gravitation towards two suns side by side, at two and three fifths of the width.",
     "Figure-eight and chaotic paths between the two suns."},
    {"20 Orbit Sun Mars Jupiter 1",
     "A sun in the middle; agents 0 and 1 become Mars and Jupiter, placed below the sun and moving left, and "
     "feel "
     "only the sun. Every other agent also feels Mars (a tenth of the sun) and Jupiter (three tenths).",
     "Launch asteroids from Mars, Jupiter or the radius (the launch buttons) and watch the planets scatter "
     "them."},
    {"21 Orbit Sun Mars Jupiter 2",
     "As rule 20, but Mars and Jupiter have their true masses relative to the sun, so they barely disturb "
     "the "
     "asteroids.",
     "Clean orbits round the sun, with the two planets in their own orbits among them."},
    {"22 Fall to Earth",
     "Gravitation towards the bottom edge, which plays the Earth: agents fall faster and faster until they "
     "are "
     "within 10 pixels of it. Choosing the rule sets the Bounded space, launch velocity 100 and gravitation "
     "1000.",
     "Launch from the top (the \u27F1 button): a row of agents falls and bounces off the floor."},
};

// Builds a link whose href "page:rule-N" matches the Id that Build gives that rule's page;
// HelpWindow strips "page:" and calls ShowPage with the rest. The rule must be 0 to 22, because
// kRules is indexed without a check. Example: RuleLink(8) gives <a href="page:rule-8">8 Seek
// nearest neighbor</a>.
QString RuleLink(int rule) {
  // The first arg replaces %1 with the number; the second then takes the lowest marker left, %2.
  return QStringLiteral("<a href=\"page:rule-%1\">%2</a>")
      .arg(rule)
      .arg(QString::fromUtf8(kRules[rule].Caption));
}

// Builds one rule's page: a heading, the two texts, the picture and its caption. The rule must be
// 0 to 22.
QString RulePage(int rule) {
  const RuleText& r = kRules[rule];
  // The multi-argument arg fills %1 to %5 in a single pass, so a percent sign inside an inserted
  // text is not read as a marker. The img src is RulePictureName(rule). HelpWindow stores the
  // drawn picture under that same name, and HelpBrowser serves it from there, so the page only
  // names the picture and does not draw it. The caption and the picture caption are escaped; Does
  // and LookFor go in as markup.
  return QStringLiteral(
             "<h2>Rule %1</h2><p>%2</p><p><b>What to look for:</b> %3</p>"
             "<p><img src=\"%4\"></p><p><i>%5</i></p>")
      .arg(QString::fromUtf8(r.Caption).toHtmlEscaped(), QString::fromUtf8(r.Does),
           QString::fromUtf8(r.LookFor), RulePictureName(rule), RulePictureCaption(rule).toHtmlEscaped());
}

// Text of the "rules" page: an introduction, then a bulleted list that links every rule page in
// number order.
QString RulesIndex() {
  QString html = QStringLiteral(
      "<h2>The 23 rules</h2><p>One rule moves every agent; choose it in <b>Agent Behavioral Rules</b>. "
      "Agents "
      "take their turns in order of their numbers within each step, so an agent sees those before it already "
      "moved. Rules 0 to 15 steer: they turn an agent, keeping its speed (except rules 7 and 10, which "
      "change "
      "speeds). Rules 16 to 22 are gravitation: they change velocities, and Independence becomes the "
      "strength of "
      "the field. Switching rules resets nothing: agents carry on from where the last rule left "
      "them.</p><ul>");
  // The loop runs over std::size(kRules), so the list grows with the table, and each item's link
  // names the matching page id.
  for (int i = 0; i < static_cast<int>(std::size(kRules)); ++i) html += "<li>" + RuleLink(i) + "</li>";
  // Closes the <ul> that the introduction's text opened.
  return html + "</ul>";
}

// Creates the pages in contents-list order, and each page's row in the list is its index here. Ids
// must be unique, because ShowPage takes the first match. Every "page:ID" link in a text must name
// an id added here, or the click does nothing. The links here are start to rule-2 and rule-3,
// panel-world to spaces, panel-look to colours, panel-settings to rules, and panel-track to
// pictures.
std::vector<HelpPage> Build() {
  std::vector<HelpPage> pages;
  // Adds a page that shows no rule: Rule -1 tells ShowRow to draw no picture. The string literals
  // passed as html become QStrings by implicit conversion.
  auto add = [&](const char* id, const char* title, const QString& html) {
    pages.push_back({QString::fromUtf8(id), QString::fromUtf8(title), html, -1});
  };
  // The first page, at row 0, is the one HelpWindow shows when it opens.
  add("start", "Getting started",
      "<h2>Getting started</h2>"
      "<p>Agents move over the display by the rule in force. Press <b>Run</b> (or Space) to start them, "
      "<b>Stop</b> (Space again) to halt them, <b>Step</b> (S) to move them once. The panel floating over "
      "the "
      "display sets everything; rest the pointer on any control to read what it does.</p>"
      "<p>Try this: choose rule <a href=\"page:rule-2\">2 Average agents in sight</a> and Run; a flock "
      "forms. "
      "Move the <b>Sight Radius</b> slider and watch the flocks merge or split. Then choose "
      "<a href=\"page:rule-3\">3 Seek cursor</a> and move the mouse over the display.</p>"
      "<p>A right click on the display opens the pop-up menu: run control, the Measures window, pictures, "
      "films, sessions, replays and this help. A wheel click hides or shows the panel.</p>"
      "<p>Every run starts from a seed, shown in the pop-up menu: the same seed and the same actions give "
      "the "
      "same run.</p>");
  // The text is rich text, so "<->" is written as "&lt;-&gt;"; a raw "<" would start a tag.
  add("panel-world", "Panel: World, Time and Space",
      "<h2>World, Time and Space</h2>"
      "<p><b>Run, Step, Stop, Reset</b> run the simulation; Reset places a new population. The red <b>X</b> "
      "quits.</p><p><b>Stop at</b> ends a run by itself once the <b>Itns</b> counter reaches that many "
      "hundred "
      "thousand iterations. Itns counts iterations: a run counts two per step, a single Step one; the "
      "Measures "
      "window and <tt>--fps</tt> count real steps.</p>"
      "<p><b>Slow &lt;-&gt; Fast</b> adds a pause after every step. <b>Population</b> sets the number of "
      "agents "
      "(3 to 700; a change places a new population). The box beside it marked <b>Focus</b> is a resting "
      "place "
      "for the keyboard focus.</p>"
      "<p><b>Display</b>: clear it now or every few seconds, draw it now, or show only every 10th, 100th or "
      "1000th step (faster runs).</p><p><b>Space</b> chooses what happens at the edges: see "
      "<a href=\"page:spaces\">the spaces</a>. <b>Evolved Agents</b> counts agents replaced in an Evolve "
      "space. "
      "<b>Auto Run</b> On keeps changing rules, colours and sliders by itself: an unattended show.</p>");
  // Links to the "colours" page.
  add("panel-look", "Panel: Agent Visualization",
      "<h2>Agent Visualization</h2>"
      "<p><b>Size</b> and <b>Shape</b> (triangles pointing where the agent goes, fixed or growing with "
      "speed; "
      "squares; thin lines). <b>Color</b> picks one of <a href=\"page:colours\">the colour schemes</a>, "
      "<b>Color Spectrum</b> the colours it runs through, <b>Color Range</b> how quickly it runs through "
      "them.</p><p><b>Trail</b> Yes leaves the agents' paths on the display. <b>Pen</b> outlines shapes in "
      "black or their own colour; <b>Pen Width</b> sets its width.</p>"
      "<p><b>3D Depth</b> and <b>3D R/C Ratio</b> tune the red/cyan picture of colour scheme 11 (wear "
      "red/cyan "
      "glasses). <b>Measure Radius</b> draws two white lines that far above and below the middle: a ruler to "
      "compare with the sight radius.</p>");
  // Links to the "rules" index page.
  add("panel-settings", "Panel: Agent Settings",
      "<h2>Agent Settings</h2>"
      "<p><b>Agent Behavioral Rules</b> chooses <a href=\"page:rules\">the rule</a>. <b>Sight Radius</b>: "
      "how "
      "far an agent sees (half the side of a square around it). <b>Independence</b>: how much an agent keeps "
      "its own heading against what it sees; under the orbit rules it is labelled <b>Gravitation</b> and "
      "sets "
      "the field's strength. <b>Variation</b>: a random wobble on every turn.</p>"
      "<p><b>Assign an Agent an Agent to Seek</b> (rules 6, 7, 10): <b>Rand</b> a random agent each, "
      "<b>Next</b> the next one (a ring), <b>1:3:9</b> a tree of leaders, <b>3</b> one of agents 0, 1, 2. "
      "<b>Cursor Y</b> makes agent 0 seek the cursor, so the others follow your mouse.</p>"
      "<p><b>Launch Agents or Asteroids from</b>: place all agents but 0 and 1 on a ring round Mars (agent "
      "0) "
      "or Jupiter (agent 1), on a line below the sun, or along the top edge, at the launch <b>Velocity</b> "
      "(in "
      "thousandths of a pixel per step); a ctrl-wheel-click launches from the cursor. Meant for rules 16 to "
      "22.</p>"
      "<p><b>Agent Resets</b>: give every agent one heading or one speed (click the box under a slider for a "
      "sweep; the grey box counts the changes), equalize speeds to the launch velocity, line them up on the "
      "middle moving right, or flatten the 3D depth.</p>"
      "<p><b>Obstacles</b> Y makes agents bounce off the grey rectangles that ctrl-left-clicks place. "
      "<b>Music</b> lets one or two agents play notes as they move (shift-left-click an agent to make it a "
      "musician; the pop-up menu's MIDI Output chooses what plays). <b>Assign a Color</b>: choose a colour "
      "and give it to one agent (alt-left-click) or all; colour scheme 0 shows these colours.</p>");
  // Links to the "pictures" page, and escapes the arrow buttons' angle brackets.
  add("panel-track", "Panel: Track, Probe, Agents, Image",
      "<h2>Track and Probe, Agents, Image</h2>"
      "<p><b>Track</b> Yes shows one agent alone so its path can be followed; pick it with the slider, its "
      "box, "
      "the &lt;&lt;&lt; &gt;&gt;&gt; arrows or a shift-wheel-click on the display, which also fills the "
      "probe: "
      "the row of boxes with that agent's number, position, velocity, heading, speed and the rest, a "
      "snapshot "
      "taken when picked.</p>"
      "<p><b>Agents</b>: save the population to a text file or open one (Ctrl+S saves). <b>Image</b>: save "
      "the display as a picture (Ctrl+E), see <a href=\"page:pictures\">pictures</a>.</p>");
  // The rules index. The rule pages are pushed right after it, so rule i sits i + 1 rows below it
  // in the list.
  add("rules", "The rules", RulesIndex());
  // Each rule page gets the id "rule-i" that RuleLink points to, a title indented by four spaces
  // so it appears under "The rules" in the list, and Rule = i, so that ShowRow draws its picture.
  // Example: i = 7 gives the id "rule-7" and the title "    Rule 7 ... empty ...".
  for (int i = 0; i < static_cast<int>(std::size(kRules)); ++i)
    pages.push_back({QStringLiteral("rule-%1").arg(i),
                     QStringLiteral("    Rule %1").arg(QString::fromUtf8(kRules[i].Caption)), RulePage(i),
                     i});
  // The target of the "page:spaces" link on the panel-world page.
  add("spaces", "The spaces",
      "<h2>The six spaces</h2><p>What happens when an agent crosses the edge of the world:</p><ul>"
      "<li><b>Bounded</b>: walls. The velocity across the wall reverses while the agent is outside.</li>"
      "<li><b>Toroidal</b> (the default): an agent leaving at one edge comes back at the opposite one.</li>"
      "<li><b>Infinite</b>: no edges; agents may wander off for good.</li>"
      "<li><b>Evolve Ran</b>: an agent that leaves is replaced by a newcomer at a random place with a random "
      "velocity.</li><li><b>Evolve CW</b>: newcomers enter below the middle moving left, so they go round "
      "clockwise under a central pull.</li><li><b>Evolve LV</b>: as Evolve CW, at the launch "
      "velocity.</li></ul>"
      "<p>Evolved Agents counts the newcomers. The gravitation rules choose Evolve Ran themselves.</p>");
  // The target of the "page:colours" link on the panel-look page.
  add("colours", "The colour schemes",
      "<h2>Colour schemes</h2><ul>"
      "<li><b>0 Assigned by User</b>: each agent's own colour (alt-left-click, \"to all\", \"CMYG to all\", "
      "rule 5 copies it).</li>"
      "<li><b>1, 2 Speed</b>: colour or grey by speed; Color Range sets how much speed one pass through the "
      "colours takes.</li>"
      "<li><b>3, 4 Time Sync</b>: all agents change colour together as the steps go by.</li>"
      "<li><b>5, 6 Time Async</b>: the same, each agent offset by its number: a rainbow that moves.</li>"
      "<li><b>7, 8 Direction</b>: colour by heading, so agents moving alike look alike.</li>"
      "<li><b>9, 10 Neighbors</b>: colour by how many agents are in sight.</li>"
      "<li><b>11 3D Stereo Anaglyph</b>: a red and a cyan image of each agent at its depth; see it with "
      "red/cyan glasses.</li><li><b>12, 13 Agent Tag</b>: colour by number, fixed for each agent.</li></ul>"
      "<p>Color Spectrum limits the colours to one band (K-B is black to blue ... M-W magenta to "
      "white).</p>");
  // A two-column table for the mouse gestures, then one for the keys.
  add("keys", "Gestures and keys",
      "<h2>Mouse on the display</h2><table cellpadding=\"3\">"
      "<tr><td><b>Move</b></td><td>moves the rule cursor (rules 3, 4, 15, 16), unless fixed</td></tr>"
      "<tr><td><b>Left click</b></td><td>fix the cursor where it is; click again to free it</td></tr>"
      "<tr><td><b>Shift + left click</b></td><td>make the nearest agent a musician</td></tr>"
      "<tr><td><b>Alt + left click</b></td><td>give the nearest agent the selected colour</td></tr>"
      "<tr><td><b>Ctrl + left click</b></td><td>the 1st, 2nd and 3rd clicks place the three obstacles at the "
      "point; the 4th removes them all, and so on</td></tr>"
      "<tr><td><b>Wheel click</b></td><td>hide or show the panel</td></tr>"
      "<tr><td><b>Shift + wheel click</b></td><td>track and probe the nearest agent</td></tr>"
      "<tr><td><b>Ctrl + wheel click</b></td><td>launch agents from the cursor</td></tr>"
      "<tr><td><b>Right click</b></td><td>the pop-up menu</td></tr></table>"
      "<h2>Keys</h2><table cellpadding=\"3\">"
      "<tr><td><b>Space</b></td><td>run / stop</td></tr><tr><td><b>S</b></td><td>one step</td></tr>"
      "<tr><td><b>Arrow keys</b></td><td>steer agent 0: each press adds one pixel per step of velocity that "
      "way and "
      "colours it: Left red, Right green, Up cyan, Down magenta (colour schemes other than 0 repaint it at "
      "its "
      "next step). The arrows never move a "
      "panel control, whatever has the focus; use Tab and Shift+Tab to move between the controls.</td></tr>"
      "<tr><td><b>Ctrl+S</b></td><td>save the population</td></tr>"
      "<tr><td><b>Ctrl+E</b></td><td>save the display as a picture</td></tr>"
      "<tr><td><b>F1</b></td><td>this help</td></tr>"
      "<tr><td><b>Ctrl+Q</b></td><td>quit; asks first when a run is going on or the session is not "
      "saved</td></tr>"
      "<tr><td><b>Esc</b></td><td>closes the Help and Measures windows</td></tr></table>"
      "<h2>The panel</h2><p>Drag its background to move it; it always keeps a corner on the screen. Where it "
      "reaches past the screen's edge it scrolls: the wheel scrolls it, and a slider takes the wheel only "
      "when "
      "it has the keyboard focus (click it first). Its place is remembered for the next start.</p>");
  // The definitions are the measures' own, the same lines the CSV files carry.
  QString measures;
  // Builds one list item per measure from kMeasureInfo, in its order. Each field is read by
  // pointer and length, so it needs no terminating null. Only Meaning is HTML-escaped; Caption and
  // Column go in as rich text.
  for (const MeasureInfo& info : kMeasureInfo)
    measures += QStringLiteral("<li><b>%1</b> (<tt>%2</tt>): %3</li>")
                    .arg(QString::fromUtf8(info.Caption.data(), static_cast<qsizetype>(info.Caption.size())),
                         QString::fromUtf8(info.Column.data(), static_cast<qsizetype>(info.Column.size())),
                         QString::fromUtf8(info.Meaning.data(), static_cast<qsizetype>(info.Meaning.size())).toHtmlEscaped());
  // Built by joining a literal, the measures QString and another literal with operator+, so this
  // page's text depends on kMeasureInfo rather than being fixed.
  add("measures", "Measures",
      "<h2>The Measures window</h2><p>Pop-up menu, <b>Measures</b>: live plots of the ticked measures over "
      "the last 1000 samples, against the steps made, and the latest values:</p><ul>" +
          measures +
          "</ul><p><b>Groups</b> link agents closer than the group distance (the sight radius unless "
          "<tt>swarm-batch --group-distance</tt> says otherwise) in a flat circle that wraps at the edges of "
          "the toroidal space; <b>sight groups</b> link agents that see each other as the rules decide it. "
          "<b>Export CSV</b> writes every sample, headed by what made it; "
          "<b>Save Plot</b> a PNG with the rule, population, seed and measures in its title. Close or Esc "
          "closes "
          "the window.</p><p>The model itself (each rule's update as equations, the order of the updates, "
          "what an agent sees, and every measure's definition) is written down in <tt>docs/model.md</tt> "
          "beside the program's sources, in the form modelling journals ask for.</p>");
  // The target of the "page:pictures" link on the panel-track page.
  add("pictures", "Pictures",
      "<h2>Pictures</h2><p>Ctrl+E, the panel's Image button and the pop-up menu's <b>Save Picture...</b> "
      "save "
      "the display; the kind follows the name's extension: <b>.png</b>, <b>.svg</b> or <b>.bmp</b> (a name "
      "without one takes the kind chosen in the dialog). Save Picture also asks for a scale from 1 to 4: at "
      "1 "
      "the PNG or BMP is the display pixel for pixel; a larger scale draws the agents anew, sharp. An SVG is "
      "one element per shape, its size in pixels the world's times the scale. Obstacles are never in a "
      "picture; trails only at scale 1.</p>");
  add("films", "Films",
      "<h2>Films</h2><p>Pop-up menu, <b>Record</b>: one frame for each step the display shows (at render "
      "interval 1, every step), until Record is unticked or the window closes. A red REC mark shows "
      "meanwhile; "
      "it is never in a frame. <b>.mp4</b>, <b>.webm</b> and <b>.mkv</b> are encoded by ffmpeg; any other "
      "name "
      "is a folder of PNG frames. Without ffmpeg the frames go to a folder and the program says so.</p>");
  add("sessions", "Sessions and replays",
      "<h2>Sessions and replays</h2><p><b>Save Session...</b> writes everything the next step depends on: "
      "every setting, every agent, the generator and the picture. <b>Open Session...</b> (or "
      "<tt>swarmsim --session FILE</tt>) continues exactly where it was saved. Quitting asks to save the "
      "session when it differs from the one last saved or opened.</p>"
      "<p><b>Save Replay...</b> writes a shell script of <tt>swarm-batch</tt> options: the seed and every "
      "change made since the start, so the whole run can be seen again without a window.</p>"
      "<p>The population file (panel's Agents Save/Open) holds the agents' positions and velocities only; "
      "opening one starts a new run from them.</p>");
  // Inside <pre> the newline is kept, so "\\\n" shows a shell line ending in a backslash,
  // continued on the next line.
  add("tools", "Command-line tools",
      "<h2>Command-line tools</h2>"
      "<p><tt>swarmsim --seed 7</tt> starts with seed 7; <tt>--session FILE</tt> from a saved session; "
      "<tt>--fps</tt> prints frames, steps and iterations per second.</p>"
      "<p><tt>swarm-batch</tt> runs the same simulation without a window:</p>"
      "<pre>swarm-batch --seed 1 --world 1920x1080 --control RadioGroupRules=2 \\\n"
      "    --steps 1000 --measure m.csv --every 10 --image end.png --scale 2</pre>"
      "<p>Options run in order: <tt>--control NAME=VALUE</tt> operates a panel control, <tt>--steps N</tt> "
      "steps, <tt>--image FILE</tt> saves a picture, <tt>--record FILE</tt> a film, <tt>--save-session</tt> "
      "a session. <tt>swarm-sweep</tt> runs many of them over parameter ranges and seeds:</p>"
      "<pre>swarm-sweep --rule 2 --vary TrackBarRadius=10..200:10 --seeds 1..10 \\\n"
      "    --steps 1000 --every 100 --results sweep-radius --plot polarization</pre>");
  // Every id here is unique, and each rule page follows the "rules" page in number order.
  return pages;
}

}  // namespace

// The function-local static is built by Build on the first call (C++ makes that initialization
// thread-safe) and lives until exit. So the references taken by HelpWindow stay valid, and the
// text never changes after that first call.
const std::vector<HelpPage>& HelpPages() {
  static const std::vector<HelpPage> pages = Build();
  return pages;
}

// Example: rule 7 gives "rule-picture-7.png". RulePage writes this name into the img src, and
// HelpWindow uses it as the key of its picture map, so both sides must get the name from this
// function.
QString RulePictureName(int rule) { return QStringLiteral("rule-picture-%1.png").arg(rule); }

}  // namespace swarm
