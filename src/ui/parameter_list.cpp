/*
 * Describes every control a script can operate and every setting --set takes, and prints the
 * descriptions as aligned text, JSON or Markdown. Control descriptions come from a controller
 * started on a headless platform with a null canvas, so their defaults are the values a freshly
 * started program shows. Setting descriptions are copied field by field from SettingInfos.
 * ParameterListing picks the list and the format, and each format asks ParameterInfo::Values for
 * its values column.
 */
#include "ui/parameter_list.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "render/null_canvas.h"
#include "ui/control_meaning.h"
#include "ui/headless_platform.h"
#include "ui/script_control.h"
#include "ui/settings_registry.h"

namespace swarm {

namespace {

// Whether OperateControl can do something with it.
bool Operable(const Control& c) {
  switch (c.Kind()) {
    case ControlKind::TrackBar:
    case ControlKind::RadioGroup:
    case ControlKind::Timer:
      return true;
    case ControlKind::Button:
    case ControlKind::Panel:
      return true;
    // An edit box counts only when it takes input or has a click handler.
    case ControlKind::Edit: {
      const auto& edit = static_cast<const EditBox&>(c);
      return edit.Input || static_cast<bool>(edit.OnClick);
    }
    default:
      return false;
  }
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Only a pipe is escaped, since it would otherwise end the cell: a|b becomes a\|b.
std::string MarkdownCell(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string ParameterInfo::Values() const {
  // Values are described from the first source present: the words, then the items, then the range,
  // then the kind. Items {"Bounded", "Toroidal"} give "0 Bounded | 1 Toroidal".
  if (!ValuesText.empty()) return ValuesText;
  if (!Items.empty()) {
    std::string out;
    for (size_t i = 0; i < Items.size(); ++i) out += (i ? " | " : "") + std::to_string(i) + " " + Items[i];
    return out;
  }
  if (HasRange) return std::to_string(Lo) + ".." + std::to_string(Hi);
  if (Kind == "real") return "any finite number";
  if (Kind == "edit box") return "text";
  return "none";
}

std::string ControlValueText(const Control& c) {
  switch (c.Kind()) {
    case ControlKind::TrackBar:
      return std::to_string(static_cast<const TrackBar&>(c).Position());
    case ControlKind::RadioGroup:
      return std::to_string(static_cast<const RadioGroup&>(c).ItemIndex());
    case ControlKind::Edit:
      return static_cast<const EditBox&>(c).Text();
    // Buttons, panels and timers have no value to show, so their default stays empty.
    default:
      return {};
  }
}

std::vector<ParameterInfo> ControlParameters() {
  // The values at start-up are those of a program started as the runner starts one.
  auto world = std::make_unique<World>();
  NullCanvas canvas;
  HeadlessPlatform platform;
  Controller form(*world, canvas, platform);
  form.RunPassesReplayed = true;
  form.Start(900, 900, 1);
  std::vector<ParameterInfo> out;
  // Controls come in the form's order, and those OperateControl cannot use are left out.
  for (const Control* c : form.Controls()) {
    if (!Operable(*c)) continue;
    ParameterInfo info;
    info.Name = c->Name();
    info.Kind = ControlKindName(c->Kind());
    info.Meaning = ControlMeaning(*c);
    info.Default = ControlValueText(*c);
    if (c->Kind() == ControlKind::TrackBar) {
      const auto& bar = static_cast<const TrackBar&>(*c);
      info.HasRange = true;
      // Lo and Hi are ordered, so Lo <= Hi even for a bar whose Min exceeds its Max.
      info.Lo = std::min(bar.Min, bar.Max);
      info.Hi = std::max(bar.Min, bar.Max);
    } else if (c->Kind() == ControlKind::RadioGroup) {
      info.Items = static_cast<const RadioGroup&>(*c).Items;
    }
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<ParameterInfo> SettingParameters() {
  std::vector<ParameterInfo> out;
  for (SettingInfo& s : SettingInfos()) {
    ParameterInfo info;
    info.Name = std::move(s.Name);
    info.Plain = std::move(s.Plain);
    info.Kind = std::move(s.Kind);
    // Every setting except a real one is listed with a range from Lo and Hi.
    info.HasRange = info.Kind != "real";
    info.Lo = s.Lo;
    info.Hi = s.Hi;
    info.ValuesText = std::move(s.Values);
    info.Default = std::move(s.Default);
    info.Meaning = std::move(s.Meaning);
    // The meaning gains the name of the control that also sets this value.
    if (!s.Control.empty()) info.Meaning += " (control " + s.Control + ")";
    out.push_back(std::move(info));
  }
  return out;
}

std::string ParameterTable(const std::vector<ParameterInfo>& list) {
  // The values last: a long list of items would push every other column off the screen.
  const std::vector<std::string> head = {"NAME", "KIND", "DEFAULT", "MEANING", "VALUES"};
  std::vector<std::vector<std::string>> rows;
  for (const ParameterInfo& p : list) rows.push_back({p.Name, p.Kind, p.Default, p.Meaning, p.Values()});
  std::vector<size_t> width(head.size());
  // Widths are computed for every column but the last, and the last is never padded.
  for (size_t k = 0; k + 1 < head.size(); ++k) {
    width[k] = head[k].size();
    for (const auto& r : rows) width[k] = std::max(width[k], r[k].size());
  }
  auto line = [&](const std::vector<std::string>& r) {
    std::string out;
    for (size_t k = 0; k < r.size(); ++k) {
      out += r[k];
      // Each cell is padded to its column's width plus two spaces: under a width of 4, the cell
      // "ab" is followed by 4 spaces.
      if (k + 1 < r.size()) out += std::string(width[k] - r[k].size() + 2, ' ');
    }
    return out + "\n";
  };
  std::string out = line(head);
  for (const auto& r : rows) out += line(r);
  return out;
}

std::string ParameterJson(const std::vector<ParameterInfo>& list) {
  std::string out = "[\n";
  for (size_t i = 0; i < list.size(); ++i) {
    const ParameterInfo& p = list[i];
    out += "  {\"name\": " + JsonString(p.Name) + ", \"kind\": " + JsonString(p.Kind);
    if (!p.Plain.empty()) out += ", \"plain\": " + JsonString(p.Plain);
    // min and max are written only for ranged parameters, and items only when there are some, so
    // objects differ in their keys.
    if (p.HasRange) out += ", \"min\": " + std::to_string(p.Lo) + ", \"max\": " + std::to_string(p.Hi);
    if (!p.Items.empty()) {
      out += ", \"items\": [";
      for (size_t k = 0; k < p.Items.size(); ++k) out += (k ? ", " : "") + JsonString(p.Items[k]);
      out += "]";
    }
    out += ", \"default\": " + JsonString(p.Default) + ", \"meaning\": " + JsonString(p.Meaning) + "}";
    // Every object but the last takes a comma, which keeps the array valid JSON.
    out += i + 1 < list.size() ? ",\n" : "\n";
  }
  return out + "]\n";
}

std::string ParameterMarkdown(const std::vector<ParameterInfo>& list) {
  // Unlike the text table, the Markdown table puts the values third.
  std::string out = "| Name | Kind | Values | Default | Meaning |\n|---|---|---|---|---|\n";
  for (const ParameterInfo& p : list) {
    out += "| `" + p.Name + "`" + (p.Plain.empty() ? "" : " `" + p.Plain + "`") + " | " + p.Kind + " | " + MarkdownCell(p.Values()) + " | " +
           MarkdownCell(p.Default) + " | " + MarkdownCell(p.Meaning) + " |\n";
  }
  return out;
}

bool ParameterListing(bool controls, const std::string& format, std::string* out) {
  // The format is checked first, so an unknown format returns false before any controller is
  // built.
  if (format != "" && format != "--json" && format != "--markdown") return false;
  const std::vector<ParameterInfo> list = controls ? ControlParameters() : SettingParameters();
  *out = format == "--json"       ? ParameterJson(list)
         : format == "--markdown" ? ParameterMarkdown(list)
                                  : ParameterTable(list);
  return true;
}

}  // namespace swarm
