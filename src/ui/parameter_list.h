// Every name a script, a sweep or the Python module can operate or set: the panel's
// controls and the world's settings, each with its kind, the values it takes, its
// value at start-up and what it does in one line (a control's is its tooltip).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/form.h"

namespace swarm {

struct ParameterInfo {
  std::string Name;
  std::string Plain;  // a setting's plain name (sight_radius); empty for a control
  std::string Kind;  // "track bar", "radio group", "edit box", "button", ...; "integer", "boolean", "real"
  bool HasRange = false;  // Lo..Hi hold the whole numbers it takes
  int64_t Lo = 0, Hi = 0;
  std::vector<std::string> Items;  // a radio group's items, by index
  std::string Default;             // its value at start-up; empty for a button
  std::string Meaning;
  std::string ValuesText;  // the values in words, where the range alone does not say them
  std::string Values() const;  // "1..800", "0 Bounded | 1 Toroidal", "any finite number", "text", "none"
};

// The controls --control operates, in the panel's order, as a started program has them.
std::vector<ParameterInfo> ControlParameters();
// The settings --set takes.
std::vector<ParameterInfo> SettingParameters();

// The control's value as --control would set it (position, item index, text); empty
// for a control that takes none.
std::string ControlValueText(const Control& c);

// As aligned text columns, as a JSON array of objects, or as a Markdown table.
std::string ParameterTable(const std::vector<ParameterInfo>& list);
std::string ParameterJson(const std::vector<ParameterInfo>& list);
std::string ParameterMarkdown(const std::vector<ParameterInfo>& list);
// The controls (or the settings) in format "" (the table), "--json" or "--markdown";
// false for another format.
bool ParameterListing(bool controls, const std::string& format, std::string* out);

}  // namespace swarm
