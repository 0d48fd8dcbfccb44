// The commands: every way a person changes the world (a panel control, a pop-up
// item, a shortcut, a press or a move on the display, an arrow key, a timer's tick,
// a dialog's answer) reaches the form as one of these, through Controller::Do. The
// pop-up's item, the shortcut and the panel button that do one thing are one
// command, with one row. The journal writes a command at that one place, as the
// replay option that delivers it again; swarm-batch reads those options back
// through DeliverReplayOption, next to the writing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace swarm {

class Controller;

// Keys the form reacts to, whatever control has the focus.
enum class Key { Left, Right, Up, Down, Other };

// How the journal writes a command so that a replay makes the same change.
enum class Journalled {
  Control,  // --control NAME=VALUE with the control's new state (NAME alone for a button or a timer)
  Clicked,  // --control NAME: an edit box clicked (the sweeps)
  Steps,    // counted into --steps
  RunLoop,  // nothing here: the run loop writes --run and --pass as it passes
  Menu,     // --menu NAME
  Gesture,  // --gesture G@X,Y, for a press that selects a gesture
  PanelDown,  // --gesture panel-down@X,Y
  PanelUp,    // --gesture panel-up, when a drag was under way
  Cursor,     // --cursor X,Y, when the cursor rules see the move
  Key,        // --key K, for an arrow
  Answer,     // as its dialog was answered (see DialogAnswer)
  RunOrStop,  // as the command it stands for at that moment: Run, or Stop while running
  Nothing,    // changes nothing a replay makes again (saving, showing, closing, a drag's moves)
};

// One command of the table.
struct CommandRow {
  const char* Name;      // a panel control's own name when the command is that control
  Journalled How;
  const char* Menu;      // the pop-up's caption; "" when the pop-up has none
  const char* Shortcut;  // the window's key, in QKeySequence's words; "" when none
};

// The commands that are not plain panel controls, and the controls written otherwise
// than by their state. Every other control with a handler is a command of its own
// name, written as Journalled::Control.
std::span<const CommandRow> CommandTable();
// The row of that name; null when the table has none.
const CommandRow* FindCommand(std::string_view name);

// What a command is given besides its name.
struct CommandInput {
  int32_t Code = 0;  // a press's mouse state code (Gesture); a MIDI output (MidiOutput)
  int32_t X = 0, Y = 0;
  swarm::Key Key = Key::Other;
};

// A dialog's answer, handed by a handler to the command under way; written as the
// replay option that gives the same answer (the dialog itself cannot be replayed).
struct DialogAnswer {
  std::optional<std::string> Path;   // a file chosen; none when cancelled
  bool Partial = false;              // a population file read only in part
  std::optional<int32_t> Colour;     // a colour chosen
};

// The journal's entry for a command written as how (empty when it writes none), given
// the control's state as text for Journalled::Control (none for a button or a timer).
std::vector<std::string> CommandEntry(Journalled how, const std::string& name,
                                      const std::optional<std::string>& value, const CommandInput& in);
// The entry for a dialog's answer to the command name; empty when it writes none.
std::vector<std::string> AnswerEntry(const std::string& name, const DialogAnswer& answer);

// Delivers a replay option that names a command (--control, --gesture, --cursor,
// --key, --menu) with its value to form, through Controller::Do. An error names the
// reason; nothing has changed then. Options of other kinds are not this table's.
bool IsCommandOption(std::string_view option);
std::string DeliverReplayOption(Controller& form, const std::string& option, const std::string& value);

}  // namespace swarm
