// Names for parameterised test cases: what each case is, in letters, digits and '_'
// only, the same on every build ("gap_200_5_to_200"), never the bytes of its parameter.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <type_traits>

namespace swarm::test {

// Each word, joined by '_'; a number as its shortest decimal text ("0.25" is "0_25",
// "-3" is "minus3"); anything but a letter or digit becomes '_'.
template <typename... Words>
std::string CaseName(const Words&... words) {
  std::string name;
  auto add = [&](const auto& word) {
    std::ostringstream text;
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(word)>>) {
      const double v = static_cast<double>(word);
      text << (v < 0 ? "minus" : "") << (v < 0 ? -v : v);
    } else {
      text << word;
    }
    name += (name.empty() ? "" : "_") + text.str();
  };
  (add(words), ...);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace swarm::test
