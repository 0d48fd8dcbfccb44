/*
 * Maps command names to journal entries and back. A table gives each special command its
 * journalled kind, pop-up caption and shortcut, and the Controller binds names to handlers. Every
 * command goes through Controller::Do. Do settles drawing, turns RunOrStop into Run or Stop, and
 * records only an outermost command, as the replay option CommandEntry builds. It also keeps a
 * stack of commands under way, so a dialog's answer reported through Answered is written by
 * AnswerEntry for the command that asked. DeliverReplayOption parses the same options back into Do
 * calls; when a value does not parse, it returns an error text and calls nothing.
 */
#include "ui/commands.h"

#include <array>
#include <climits>

#include "io/number_text.h"
#include "ui/form.h"
#include "ui/gestures.h"
#include "ui/script_control.h"

namespace swarm {

namespace {

using J = Journalled;

// clang-format off
constexpr CommandRow kCommands[] = {
  // name                   journalled as     pop-up caption     shortcut
  {"ButtonRun",             J::RunLoop,       "Run",             ""},
  {"ButtonStep",            J::Steps,         "Step",            "S"},
  {"ButtonStop",            J::Control,       "Stop",            ""},
  {"RunOrStop",             J::RunOrStop,     "",                "Space"},
  {"Reset1",                J::Menu,          "Reset",           ""},
  {"ButtonClear",           J::Control,       "Clear Screen",    ""},
  {"Panel1",                J::Nothing,       "Exit",            "Ctrl+Q"},
  {"Hidden1",               J::Nothing,       "Hidden",          ""},
  {"Visible1",              J::Nothing,       "Visible",         ""},
  {"SaveSession1",          J::Nothing,       "Save Session...", ""},
  {"OpenSession1",          J::Answer,        "Open Session...", ""},
  {"SaveReplay1",           J::Nothing,       "Save Replay...",  ""},
  {"ButtonSavePopulation",  J::Nothing,       "",                "Ctrl+S"},
  {"ButtonOpenPopulation",  J::Answer,        "",                ""},
  {"ButtonSaveImage",       J::Nothing,       "",                "Ctrl+E"},
  {"ButtonSelectColor",     J::Answer,        "",                ""},
  // The display, the panel's background and the keyboard.
  {"Gesture",               J::Gesture,       "",                ""},
  {"Cursor",                J::Cursor,        "",                ""},
  {"Key",                   J::Key,           "",                ""},
  {"PanelDown",             J::PanelDown,     "",                ""},
  {"PanelMove",             J::Nothing,       "",                ""},
  {"PanelUp",               J::PanelUp,       "",                ""},
  // The sound goes where the process sends it; a replay makes none.
  {"MidiOutput",            J::Nothing,       "",                ""},
};
// clang-format on

constexpr std::array<const char*, 4> kKeyNames = {"Left", "Right", "Up", "Down"};

// Written as "X,Y" with no blanks: (40, -7) gives "40,-7", the form ParsePoint reads back.
std::string PointText(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

// Reads "X,Y", each any 32-bit value.
bool ParsePoint(std::string_view s, int32_t* x, int32_t* y) {
  // Splits at the first comma; everything after it, including any further comma, goes to the
  // second number's parse.
  const size_t comma = s.find(',');
  int64_t a = 0, b = 0;
  // x and y are written only after both halves have parsed, so on any failure the caller's values
  // stay as they were. The int64 temporaries let ParseIntIn check the 32-bit bounds before the
  // narrowing casts.
  if (comma == std::string_view::npos || !ParseIntIn(s.substr(0, comma), INT32_MIN, INT32_MAX, &a) ||
      !ParseIntIn(s.substr(comma + 1), INT32_MIN, INT32_MAX, &b))
    return false;
  *x = static_cast<int32_t>(a);
  *y = static_cast<int32_t>(b);
  return true;
}

// --gesture G@X,Y, panel-down@X,Y or panel-up.
std::string DeliverGesture(Controller& form, const std::string& v) {
  // panel-up is the only form without a point, so it is matched whole before the split at '@'.
  if (v == "panel-up") {
    form.Do("PanelUp");
    return {};
  }
  const size_t at = v.find('@');
  CommandInput in;
  // A missing '@' or a bad point is reported before any command runs, so a rejected option changes
  // nothing.
  if (at == std::string::npos || !ParsePoint(std::string_view(v).substr(at + 1), &in.X, &in.Y))
    return v + ": needs G@X,Y (a gesture and a point) or panel-up";
  // The text before the '@': "panel-down@40,-7" gives the name "panel-down" with X 40 and Y -7.
  // Any other name must parse as a gesture, which also fills in in.Code.
  const std::string name = v.substr(0, at);
  if (name == "panel-down") {
    form.Do("PanelDown", in);
  } else if (ParseGestureName(name, &in.Code)) {
    form.Do("Gesture", in);
  } else {
    return name + ": not a gesture (keys and buttons joined by '-': shift, alt, ctrl, left, right, middle, double)";
  }
  return {};
}

}  // namespace

std::span<const CommandRow> CommandTable() { return kCommands; }

const CommandRow* FindCommand(std::string_view name) {
  // Linear search of the table; the first row with that name is returned.
  for (const CommandRow& row : kCommands)
    if (name == row.Name) return &row;
  return nullptr;
}

std::vector<std::string> CommandEntry(Journalled how, const std::string& name,
                                      const std::optional<std::string>& value, const CommandInput& in) {
  // Builds the option and its value as two strings; an empty vector means the journal writes
  // nothing for this command.
  switch (how) {
    case J::Control:
      // A control with a state gives "TrackBarSize=12" from the name TrackBarSize and the value
      // "12"; a button or a timer has no value and is written by name alone.
      return {"--control", value ? name + "=" + *value : name};
    case J::Clicked:
      return {"--control", name};
    case J::Menu:
      return {"--menu", name};
    case J::Gesture:
      // A press whose code maps to no gesture is not written.
      if (GestureForCode(in.Code) == Gesture::None) return {};
      return {"--gesture", GestureName(in.Code) + "@" + PointText(in.X, in.Y)};
    case J::PanelDown:
      return {"--gesture", "panel-down@" + PointText(in.X, in.Y)};
    case J::PanelUp:
      return {"--gesture", "panel-up"};
    case J::Cursor:
      return {"--cursor", PointText(in.X, in.Y)};
    case J::Key:
      if (in.Key == Key::Other) return {};
      // kKeyNames follows the order of Key's first four values, so the enum indexes it; Key::Other
      // was turned away just above.
      return {"--key", kKeyNames[static_cast<size_t>(in.Key)]};
    case J::Steps:  // counted by the journal itself
    case J::RunLoop:
    case J::Answer:
    case J::RunOrStop:
    case J::Nothing:
      return {};
  }
  // Reached only by a value outside the enumerators; it writes nothing.
  return {};
}

std::vector<std::string> AnswerEntry(const std::string& name, const DialogAnswer& answer) {
  // The open dialog has three outcomes. A cancel (no path) replays the button itself; a partial
  // read gives --load-partial and a full read gives --load, each followed by the path.
  if (name == "ButtonOpenPopulation") {
    // A file read only in part goes on as the window did; a cancel still steps.
    if (!answer.Path) return {"--control", name};
    return {answer.Partial ? "--load-partial" : "--load", *answer.Path};
  }
  // Written only when a colour was chosen; an answer without one writes nothing.
  if (name == "ButtonSelectColor" && answer.Colour) return {"--set", "SelectedColor=" + std::to_string(*answer.Colour)};
  if (name == "OpenSession1" && answer.Path) return {"--load-session", *answer.Path};
  return {};
}

bool IsCommandOption(std::string_view option) {
  // Must name the same options that DeliverReplayOption handles below.
  return option == "--control" || option == "--gesture" || option == "--cursor" || option == "--key" ||
         option == "--menu";
}

std::string DeliverReplayOption(Controller& form, const std::string& option, const std::string& value) {
  if (option == "--control") {
    // Splits at the first '='. With none, substr(0, npos) keeps the whole value as the name and no
    // argument is passed, as for "ButtonClear".
    const size_t eq = value.find('=');
    std::optional<std::string> arg;
    if (eq != std::string::npos) arg = value.substr(eq + 1);
    return OperateControl(form, value.substr(0, eq), arg);
  }
  if (option == "--gesture") return DeliverGesture(form, value);
  if (option == "--cursor") {
    CommandInput in;
    // The point is checked before Do, so a bad one delivers nothing and the cursor stays where it
    // was.
    if (!ParsePoint(value, &in.X, &in.Y)) return "needs X,Y, whole numbers";
    form.Do("Cursor", in);
    return {};
  }
  if (option == "--key") {
    // The position in kKeyNames is the Key value, the reverse of CommandEntry's writing.
    for (size_t k = 0; k < kKeyNames.size(); ++k) {
      if (value == kKeyNames[k]) {
        form.Do("Key", {.Key = static_cast<Key>(k)});
        return {};
      }
    }
    return value + ": needs Left, Right, Up or Down";
  }
  if (option == "--menu") {
    const CommandRow* row = FindCommand(value);
    // Only rows journalled as Menu are accepted, so a name such as Panel1 (journalled as Nothing)
    // cannot be replayed this way.
    if (!row || row->How != J::Menu) return value + ": not a menu item that changes the world (Reset1)";
    form.Do(value);
    return {};
  }
  return option + ": not a command";
}

// --- the dispatcher ---

void Controller::Bind(const std::string& name, Journalled how, std::function<void(const CommandInput&)> run) {
  // The table's kind overrides the one passed in, so a row in kCommands decides how its command is
  // journalled.
  if (const CommandRow* row = FindCommand(name)) how = row->How;
  // A second Bind of the same name replaces the first.
  commands_[name] = Binding{how, std::move(run)};
}

void Controller::ConnectCommands() {
  // Bound with an empty function: Do redirects RunOrStop before it would call Run.
  Bind("RunOrStop", J::RunOrStop, {});
  Bind("Reset1", J::Menu, [this](const CommandInput&) { Reset1Click(); });
  Bind("Hidden1", J::Nothing, [this](const CommandInput&) { Hidden1Click(); });
  Bind("Visible1", J::Nothing, [this](const CommandInput&) { Visible1Click(); });
  Bind("SaveSession1", J::Nothing, [this](const CommandInput&) { SaveSession1Click(); });
  Bind("OpenSession1", J::Answer, [this](const CommandInput&) { OpenSession1Click(); });
  Bind("SaveReplay1", J::Nothing, [this](const CommandInput&) { SaveReplay1Click(); });
  Bind("Gesture", J::Gesture, [this](const CommandInput& in) { PaintBox1MouseDown(in.Code, in.X, in.Y); });
  Bind("Cursor", J::Cursor, [this](const CommandInput& in) { PaintBox1MouseMove(in.X, in.Y); });
  Bind("Key", J::Key, [this](const CommandInput& in) { FormKeyDown(in.Key); });
  Bind("PanelDown", J::PanelDown, [this](const CommandInput& in) { PanelDragStart(in.X, in.Y); });
  Bind("PanelMove", J::Nothing, [this](const CommandInput& in) { PanelDragMove(in.X, in.Y); });
  Bind("PanelUp", J::PanelUp, [this](const CommandInput&) { PanelDragEnd(); });
  Bind("MidiOutput", J::Nothing, [this](const CommandInput& in) { SelectMidiOutput(in.Code); });
}

bool Controller::HasCommand(const std::string& name) const { return commands_.count(name) != 0; }

void Controller::Do(const std::string& name, const CommandInput& in) {
  const auto it = commands_.find(name);
  // An unbound name throws std::out_of_range instead of doing nothing.
  if (it == commands_.end()) throw std::out_of_range("no command " + name);
  const Binding& b = it->second;
  // A step draws (or notes its drawing) on top of the steps before; anything else
  // may change what drawing reads, so it finds their drawing made.
  if (b.How != J::Steps) SettleDrawing();
  // Redirects, with the same input, to ButtonStop or ButtonRun as Running() says at this moment;
  // the RunOrStop name itself is never recorded.
  if (b.How == J::RunOrStop) return Do(Running() ? "ButtonStop" : "ButtonRun", in);
  // Only a command entered at journal depth 0 is recorded. It is recorded before its handler runs,
  // so its entry comes ahead of any answer entry that the handler adds through Answered.
  const bool outermost = journal_.Depth == 0;
  if (outermost) Record(name, b.How, in);
  const Journal::Nested nested(journal_);
  // &name points at the caller's string, which outlives this call; Answered reads the innermost
  // entry of this stack.
  answering_.push_back({&name, outermost});
  // Pops the entry on every exit from Do, including when the handler throws.
  struct Pop {
    std::vector<Answering>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{answering_};
  b.Run(in);
}

void Controller::Record(const std::string& name, Journalled how, const CommandInput& in) {
  switch (how) {
    case J::Steps:
      // A step adds no entry of its own; the journal counts it.
      return journal_.Step();
    case J::Cursor:
      // Only a move the cursor rules can see is written.
      if (w_.CursorFixed || (w_.CursorX == in.X && w_.CursorY == in.Y)) return;
      break;
    case J::PanelUp:
      // A panel-up with no drag under way writes nothing, so a stray release never appears in a
      // replay.
      if (!panelDrag_.Dragging) return;
      break;
    default:
      break;
  }
  std::optional<std::string> value;
  // Reads the control's state as it is when Do is entered, before the handler runs. A control of
  // none of the three types, such as a button, leaves value empty and is written by name.
  if (how == J::Control) {
    const Control* c = Find(name);
    if (auto* bar = dynamic_cast<const TrackBar*>(c)) value = std::to_string(bar->Position());
    if (auto* radio = dynamic_cast<const RadioGroup*>(c)) value = std::to_string(radio->ItemIndex());
    if (auto* edit = dynamic_cast<const EditBox*>(c)) value = edit->Text();
  }
  if (std::vector<std::string> entry = CommandEntry(how, name, value, in); !entry.empty()) journal_.Add(std::move(entry));
}

void Controller::Answered(const DialogAnswer& answer) {
  // Only the command a person gave is written; one run by another handler comes again with it.
  if (answering_.empty() || !answering_.back().Outermost) return;
  // The answer is paired with the name of the command on top of the stack.
  if (std::vector<std::string> entry = AnswerEntry(*answering_.back().Name, answer); !entry.empty())
    journal_.Add(std::move(entry));
}

}  // namespace swarm
