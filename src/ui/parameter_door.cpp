// The one door for a parameter set by name: --set, Python's set, a replay's --set.
#include "model/parameters.h"
#include "ui/form.h"
#include "ui/settings_registry.h"

namespace swarm {

// The control of a parameter that has one: a track bar or a radio group (the form is
// checked for them when built).
int32_t Controller::ControlBottom(const Parameter& p) const {
  if (const auto* bar = FindAs<TrackBar>(p.Control)) return bar->Min;
  return 0;
}

int32_t Controller::ControlTop(const Parameter& p) const {
  if (const auto* bar = FindAs<TrackBar>(p.Control)) return bar->Max;
  if (const auto* radio = FindAs<RadioGroup>(p.Control)) return static_cast<int32_t>(radio->Items.size()) - 1;
  return -1;
}

void Controller::ShowParameter(const Parameter& p, int64_t value) {
  const std::optional<int32_t> at = ControlValueFor(p, value, ControlTop(p));
  if (!at) return;
  if (auto* bar = FindAs<TrackBar>(p.Control))
    bar->SetPosition(*at);
  else if (auto* radio = FindAs<RadioGroup>(p.Control))
    radio->SetItemIndex(*at);
}

std::string Controller::SetParameter(const std::string& name, const std::string& value) {
  const Parameter* p = FindParameter(name);
  // A control's name is operated as a control (--control), with its own values.
  if (!p || name == p->Control) return "unknown setting: " + name;
  if (p->FixedAtStart) return FixedAtStartMessage(*p);
  ParameterValue v;
  if (std::string why = ParseParameterValue(*p, value, &v, w_.Capacity()); !why.empty()) return why;
  if (p->Link != ControlLink::None) {
    const int32_t max = ControlTop(*p);
    const std::optional<int32_t> at = ControlValueFor(*p, v.Whole, max);
    if (!at || *at < ControlBottom(*p) || *at > max)
      return std::string(p->Field) + "=" + value + ": " + p->Control + " cannot show it now (it takes " +
             std::to_string(ControlBottom(*p)) + ".." + std::to_string(max) + ")";
    // The control's command runs its handler, and the journal writes it as that control.
    ShowParameter(*p, v.Whole);
    return {};
  }
  SettleDrawing();
  WriteParameter(w_, *p, v);
  if (journal_.Depth == 0) journal_.Add({"--set", std::string(p->Field) + "=" + ParameterText(w_, *p)});
  return {};
}

}  // namespace swarm
