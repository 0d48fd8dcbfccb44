#include "ui/settings_registry.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <variant>

#include "io/number_text.h"
#include "io/world_fields.h"
#include "num/decimal.h"
#include "num/real_fields.h"

namespace swarm {

std::string SetSettingByName(World& w, const std::string& name, const std::string& value) {
  for (const WorldField& e : WorldFields()) {
    if (!e.Settable || name != e.Name) continue;
    if (auto* f = std::get_if<int32_t World::*>(&e.Field)) {
      int64_t v = 0;
      const FieldRange range = SetRange(e, w);
      if (!ParseIntIn(value, range.Lo, range.Hi, &v))
        return name + "=" + value + ": not a whole number in " + RangeText(range.Lo, range.Hi);
      w.*(*f) = static_cast<int32_t>(v);
    } else if (auto* b = std::get_if<bool World::*>(&e.Field)) {
      if (value == "1" || value == "true") w.*(*b) = true;
      else if (value == "0" || value == "false") w.*(*b) = false;
      else return name + "=" + value + ": not a boolean (0/1/true/false)";
    } else if (auto* r = std::get_if<Real World::*>(&e.Field)) {
      Real v = 0;
      if (!ParseReal(value, &v) || !IsFinite(v)) return name + "=" + value + ": not a finite number";
      w.*(*r) = v;
    }
    return {};
  }
  return "unknown setting: " + name;
}

bool IntegerSettingRange(const std::string& name, int64_t* lo, int64_t* hi) {
  for (const WorldField& e : WorldFields()) {
    if (!e.Settable || name != e.Name || !std::holds_alternative<int32_t World::*>(e.Field)) continue;
    *lo = e.Set.Lo;
    *hi = e.Set.Hi;
    return true;
  }
  return false;
}

std::string SettingText(const World& w, const std::string& name) {
  for (const WorldField& e : WorldFields()) {
    if (!e.Settable || name != e.Name) continue;
    if (auto* f = std::get_if<int32_t World::*>(&e.Field)) return std::to_string(w.*(*f));
    if (auto* b = std::get_if<bool World::*>(&e.Field)) return w.*(*b) ? "1" : "0";
    char text[kDecimalCapacity];
    const int n = FormatDecimal(FieldsOf(w.*std::get<Real World::*>(e.Field)), 21, text);
    return std::string(text, static_cast<size_t>(n));
  }
  return {};
}

std::vector<SettingInfo> SettingInfos() {
  const auto defaults = std::make_unique<World>();
  std::vector<SettingInfo> out;
  for (const WorldField& e : WorldFields()) {
    if (!e.Settable) continue;
    SettingInfo info;
    info.Name = e.Name;
    info.Meaning = e.Meaning;
    info.Default = SettingText(*defaults, e.Name);
    if (std::holds_alternative<int32_t World::*>(e.Field)) {
      info.Kind = "integer";
      info.Lo = e.Set.Lo;
      info.Hi = e.Set.Hi;
    } else if (std::holds_alternative<bool World::*>(e.Field)) {
      info.Kind = "boolean";
      info.Lo = 0;
      info.Hi = 1;
    } else {
      info.Kind = "real";
    }
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const WorldField& e : WorldFields())
    if (e.Settable) names.emplace_back(e.Name);
  return names;
}

}  // namespace swarm
