#include "io/number_text.h"

#include <charconv>
#include <string>

#include "num/decimal.h"
#include "num/real_fields.h"

namespace swarm {

int FormatInt(int32_t v, char* out) {
  const auto r = std::to_chars(out, out + kNumberTextCapacity, v);
  return static_cast<int>(r.ptr - out);
}

int FormatReal(Real v, char* out) {
  // As printf's %.6Lg in the "C" locale, whatever the global locale is.
  return FormatDecimal(FieldsOf(v), 6, out);
}

namespace {

// A leading "+" is what a formatted stream accepts too.
std::string_view DropPlus(std::string_view token) {
  if (token.size() >= 2 && token[0] == '+' && token[1] != '+' && token[1] != '-') token.remove_prefix(1);
  return token;
}

bool IsInfinityText(std::string_view token) {
  if (!token.empty() && token[0] == '-') token.remove_prefix(1);
  return !token.empty() && (token[0] == 'i' || token[0] == 'I');
}

}  // namespace

bool ParseInt(std::string_view token, int32_t* v) {
  token = DropPlus(token);
  int32_t r = 0;
  const auto res = std::from_chars(token.data(), token.data() + token.size(), r);
  if (res.ec != std::errc() || res.ptr != token.data() + token.size()) return false;
  *v = r;
  return true;
}

bool ParseIntIn(std::string_view token, int64_t lo, int64_t hi, int64_t* v) {
  token = DropPlus(token);
  int64_t r = 0;
  const auto res = std::from_chars(token.data(), token.data() + token.size(), r);
  if (res.ec != std::errc() || res.ptr != token.data() + token.size() || r < lo || r > hi) return false;
  *v = r;
  return true;
}

std::string RangeText(int64_t lo, int64_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

bool ParseReal(std::string_view token, Real* v) {
  token = DropPlus(token);
  // A second sign is not a number, though the reader would take what follows it.
  if (token.empty() || token[0] == '+') return false;
  RealFields f;
  if (ParseDecimal(token, &f) != token.size()) return false;
  // Beyond the largest Real is malformed; only the spellings of infinity give one.
  if (soft::IsInf(f) && !IsInfinityText(token)) return false;
  *v = RealOf(f);
  return true;
}

}  // namespace swarm
