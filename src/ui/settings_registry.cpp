/*
 * Answers every question about settings by name from the parameter table. Names are looked up with
 * FindParameter, and the listings walk Parameters(). Setting, ranges and listings all skip
 * parameters fixed at start, while SettingText reads any parameter it finds. Values are parsed
 * against the world's capacity before anything is written into the World field.
 */
#include "ui/settings_registry.h"

#include "model/parameters.h"

namespace swarm {

// Every answer here reads the parameter table; nothing is declared twice.

std::string SetSettingByName(World& w, const std::string& name, const std::string& value) {
  const Parameter* p = FindParameter(name);
  // A name equal to the parameter's control name is refused, so only setting names reach the
  // world.
  if (!p || name == p->Control) return "unknown setting: " + name;
  if (p->FixedAtStart) return FixedAtStartMessage(*p);
  ParameterValue v;
  // A value that fails to parse returns its reason before WriteParameter runs, leaving the world
  // unchanged.
  if (std::string why = ParseParameterValue(*p, value, &v, w.Capacity()); !why.empty()) return why;
  WriteParameter(w, *p, v);
  return {};
}

std::string FixedAtStartMessage(const Parameter& p) {
  return std::string(p.Field) + ": " + p.Meaning + "; a running world keeps its size";
}

bool IntegerSettingRange(const std::string& name, int64_t* lo, int64_t* hi) {
  const Parameter* p = FindParameter(name);
  if (!p || p->FixedAtStart || p->Type != ParameterType::Integer) return false;
  *lo = RangeLo(*p);
  *hi = RangeHi(*p);
  return true;
}

std::string SettingText(const World& w, const std::string& name) {
  const Parameter* p = FindParameter(name);
  return p ? ParameterText(w, *p) : std::string();
}

std::vector<SettingInfo> SettingInfos() {
  std::vector<SettingInfo> out;
  for (const Parameter& p : Parameters()) {
    if (p.FixedAtStart) continue;
    SettingInfo info;
    info.Name = p.Field;
    info.Plain = p.Name;
    info.Meaning = p.Meaning;
    info.Unit = p.Unit;
    info.Control = p.Control;
    info.Default = ParameterDefault(p);
    info.Values = RangeDescription(p);
    info.Kind = p.Type == ParameterType::Integer ? "integer" : p.Type == ParameterType::Boolean ? "boolean" : "real";
    // Real settings report 0..0, since their accepted values are described in Values instead.
    info.Lo = p.Type == ParameterType::Real ? 0 : RangeLo(p);
    info.Hi = p.Type == ParameterType::Real ? 0 : RangeHi(p);
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const Parameter& p : Parameters())
    if (!p.FixedAtStart) names.emplace_back(p.Field);
  return names;
}

}  // namespace swarm
