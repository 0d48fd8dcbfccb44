#include "io/number_text.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace swarm {

int FormatInt(int32_t v, char* out) {
  const auto r = std::to_chars(out, out + kNumberTextCapacity, v);
  return static_cast<int>(r.ptr - out);
}

int FormatReal(Real v, char* out) {
  // to_chars formats as printf's %.6Lg in the "C" locale, whatever the global locale is.
  const auto r = std::to_chars(out, out + kNumberTextCapacity, v, std::chars_format::general, 6);
  return static_cast<int>(r.ptr - out);
}

namespace {

// A leading "+" is what a formatted stream accepts too; from_chars does not.
std::string_view DropPlus(std::string_view token) {
  if (token.size() >= 2 && token[0] == '+' && token[1] != '+' && token[1] != '-') token.remove_prefix(1);
  return token;
}

// from_chars refuses values below the smallest normal Real, but the writer prints
// subnormals (3.6452e-4951) and they must read back. strtold rounds them correctly;
// it runs here in its own "C" locale, never the global one.
bool ParseUnderflow(std::string_view token, Real* v) {
  const std::string text(token);
  locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (c == static_cast<locale_t>(nullptr)) return false;
  char* end = nullptr;
  const Real r = strtold_l(text.c_str(), &end, c);
  freelocale(c);
  if (end != text.c_str() + text.size() || std::isinf(r) || std::isnan(r)) return false;
  *v = r;
  return true;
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
  Real r = 0;
  const char* end = token.data() + token.size();
  const auto res = std::from_chars(token.data(), end, r, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range && res.ptr == end) return ParseUnderflow(token, v);
  if (res.ec != std::errc() || res.ptr != end) return false;
  *v = r;
  return true;
}

}  // namespace swarm
