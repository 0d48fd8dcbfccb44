#include "ui/script_control.h"

#include <algorithm>
#include <cstdio>

#include "io/number_text.h"
#include "num/decimal.h"
#include "num/real_fields.h"
#include "io/session_file.h"
#include "model/parameters.h"
#include "ui/commands.h"

namespace swarm {

std::string ButtonRefusal(const std::string& name) {
  if (name == "Panel1")
    return name + " (Exit) closes the window; without a window a script ends after its last option";
  if (name == "ButtonSavePopulation") return name + " needs a file: use --save FILE";
  if (name == "ButtonSaveImage") return name + " needs a file: use --image FILE";
  if (name == "ButtonSelectColor") return name + " asks for a colour: use --set SelectedColor=N (0xBBGGRR as a number)";
  const CommandRow* row = FindCommand(name);
  if (row && row->How == Journalled::Nothing) return name + " changes nothing without a window";
  return {};
}

std::string OperateControl(Controller& form, const std::string& name, const std::optional<std::string>& value) {
  Control* c = form.Find(name);
  if (!c) return "no control named " + name;
  // Only what the panel itself can select: the slider's range, an existing item.
  int64_t v = 0;
  auto needInt = [&](int64_t lo, int64_t hi) { return value && ParseIntIn(*value, lo, hi, &v); };
  auto refused = [&](const char* what, int64_t lo, int64_t hi) {
    return name + "=" + value.value_or("") + ": " + what + " must be a whole number in " + RangeText(lo, hi);
  };
  switch (c->Kind()) {
    case ControlKind::TrackBar: {
      auto* bar = static_cast<TrackBar*>(c);
      const int64_t hi = std::max(bar->Min, bar->Max);
      if (!needInt(bar->Min, hi)) return refused("the position", bar->Min, hi);
      bar->SetPosition(static_cast<int32_t>(v));
      return {};
    }
    case ControlKind::RadioGroup: {
      auto* group = static_cast<RadioGroup*>(c);
      const int64_t last = static_cast<int64_t>(group->Items.size()) - 1;
      if (last < 0) return name + " has no items";
      if (!needInt(0, last)) return refused("the item index", 0, last);
      group->SetItemIndex(static_cast<int32_t>(v));
      return {};
    }
    case ControlKind::Edit: {
      auto* edit = static_cast<EditBox*>(c);
      const Parameter* shown = ParameterOfControl(name);
      if (!edit->Input) {
        // Without a text, a box that reacts to a click (the sweeps) is clicked.
        if (edit->OnClick && !value) {
          edit->OnClick();
          return {};
        }
        if (edit->OnClick) return name + " takes no value: a click (--control " + name + ") is all it takes";
        std::string why = name + " only shows a value and cannot be set";
        if (shown && *shown->Control)
          why += std::string("; set ") + shown->Name + " with --control " + shown->Control + "=N or --set " +
                 shown->Field + "=N";
        return why;
      }
      if (!value) return name + " needs a whole number";
      // A box for typing a number takes what the bar beside it takes.
      if (const auto* bar = shown ? form.FindAs<TrackBar>(shown->Control) : nullptr) {
        if (!ParseIntIn(*value, bar->Min, bar->Max, &v))
          return name + "=" + *value + ": not a whole number in " + RangeText(bar->Min, bar->Max);
      }
      // What a session could not hold back never enters.
      if (std::string why = EditTextProblem(*value); !why.empty()) return name + ": text " + why;
      edit->SetText(*value);
      return {};
    }
    case ControlKind::Button:
    case ControlKind::Panel: {
      if (value) return "a button takes no value";
      // A button whose whole effect is outside the world (a file, a window, a dialog
      // with nobody to answer it) would do nothing here: say so instead.
      static_cast<Button*>(c)->Click();
      return {};
    }
    case ControlKind::Timer:
      if (value) return "a timer takes no value";
      static_cast<Timer*>(c)->Fire();
      return {};
    default:
      return name + " cannot be operated";
  }
}

namespace {

// One line per live agent: its index and the reals, each at 21 significant digits
// from the value's fields, so the text is the same on every processor.
std::string AgentLines(const World& w, bool withDepthVelocity) {
  std::string text;
  char line[320];
  for (int32_t i = 0; i < LiveCount(w); ++i) {
    const Agent& a = w.AgentTable[i];
    int n = std::snprintf(line, sizeof line, "%d", i);
    const Real values[] = {a.X, a.Y, a.Z, a.DX, a.DY, a.DZ};
    for (size_t k = 0; k < (withDepthVelocity ? 6u : 5u); ++k) {
      line[n++] = ' ';
      n += FormatDecimal(FieldsOf(values[k]), 21, line + n);
    }
    line[n++] = '\n';
    text.append(line, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

std::string DumpText(const World& w) { return AgentLines(w, false); }

std::string DumpTextWithDepth(const World& w) { return AgentLines(w, true); }

}  // namespace swarm
