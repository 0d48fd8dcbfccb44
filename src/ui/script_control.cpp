#include "ui/script_control.h"

#include <algorithm>
#include <cstdio>

#include "io/number_text.h"
#include "num/decimal.h"
#include "num/real_fields.h"
#include "io/session_file.h"

namespace swarm {

std::string OperateControl(TForm1& form, const std::string& name, const std::optional<std::string>& value) {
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
      // Without a text, a box that reacts to a click (the sweeps) is clicked.
      if (!value && edit->OnClick) {
        edit->OnClick();
        return {};
      }
      if (!value) return "an edit box needs a text";
      // What a session could not hold back never enters.
      if (std::string why = EditTextProblem(*value); !why.empty()) return name + ": text " + why;
      edit->SetText(*value);
      return {};
    }
    case ControlKind::Button:
    case ControlKind::Panel:
      if (value) return "a button takes no value";
      static_cast<Button*>(c)->Click();
      return {};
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
