#include "num/decimal.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "num/big_natural.h"
#include "num/decimal_powers.h"

namespace swarm {

namespace {

using soft::U128;
using decimal::Big;

int Copy(const char* s, char* out) {
  int n = 0;
  while (s[n]) out[n] = s[n], ++n;
  return n;
}

// Writes digits * 10^scale (digits without a leading zero, at most precision+1 of
// them, already rounded) as %g does.
int Emit(char* p, const char* digits, int count, int scale, int precision) {
  char* const start = p;
  if (count > precision) {  // the carry of a rounding: "1" and zeros
    scale += count - precision;
    count = precision;
  }
  // The power of ten of the first digit decides between the two forms, as %g does.
  const int x = count - 1 + scale;
  while (count > 1 && digits[count - 1] == '0') --count;
  if (x < -4 || x >= precision) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      for (int k = 1; k < count; ++k) *p++ = digits[k];
    }
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    const int ax = x < 0 ? -x : x;
    if (ax < 10) *p++ = '0';
    char e[8];
    int n = 0;
    for (int t = ax; t; t /= 10) e[n++] = static_cast<char>('0' + t % 10);
    if (n == 0) e[n++] = '0';
    while (n) *p++ = e[--n];
  } else if (x < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int k = -1; k > x; --k) *p++ = '0';
    for (int k = 0; k < count; ++k) *p++ = digits[k];
  } else {
    const int intDigits = x + 1;
    for (int k = 0; k < intDigits; ++k) *p++ = k < count ? digits[k] : '0';
    if (count > intDigits) {
      *p++ = '.';
      for (int k = intDigits; k < count; ++k) *p++ = digits[k];
    }
  }
  return static_cast<int>(p - start);
}

constexpr U128 PowerOfTenExact(int k) {
  U128 r = 1;
  while (k-- > 0) r *= 10;
  return r;
}

// round(value / 10^scale) to `precision` significant digits, half to even, from a
// 128-bit power of ten: false when the value lies too close to a halfway point to be
// sure, and then the exact digits decide.
bool RoundedDigitsQuick(const soft::Unpacked& x, int precision, U128* rounded, int* scale) {
  const U128 low = PowerOfTenExact(precision - 1), high = PowerOfTenExact(precision);
  // floor(log10(2) * binary exponent), perhaps one too small or too large: corrected below.
  int d = static_cast<int>((static_cast<int64_t>(x.Exp + 63) * 78913) >> 18);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = precision - 1 - d;
    const decimal::Approx t = decimal::PowerOfTen(k);
    // value * 10^k = Sig * t.Sig / 2^s, from below
    const U128 p0 = U128{x.Sig} * static_cast<uint64_t>(t.Sig), p1 = U128{x.Sig} * static_cast<uint64_t>(t.Sig >> 64);
    const U128 mid = p1 + (p0 >> 64);
    const uint64_t w[3] = {static_cast<uint64_t>(p0), static_cast<uint64_t>(mid), static_cast<uint64_t>(mid >> 64)};
    const int s = -(x.Exp + t.Exp);
    if (s < 64 || s >= 192) return false;  // not a value of about `precision` digits
    // 64 bits of the product from bit `from` on.
    auto bits = [&w](int from) -> uint64_t {
      const int q = from / 64, r = from % 64;
      const uint64_t lo = q < 3 ? w[q] : 0, hi = q + 1 < 3 ? w[q + 1] : 0;
      return r == 0 ? lo : (lo >> r) | (hi << (64 - r));
    };
    const U128 whole = (U128{bits(s + 64)} << 64) | bits(s);
    const uint64_t fraction = bits(s - 64);
    if (whole >= high) {
      ++d;
      continue;
    }
    if (whole < low) {
      --d;
      continue;
    }
    // The exact value lies in [W, W + 2^-50]: W < 2^70 short by 2^-122 relatively, and
    // the bits dropped below the fraction.
    constexpr uint64_t kSlack = uint64_t{1} << 14;
    const uint64_t past = fraction + (uint64_t{1} << 63);  // W + 1/2
    const U128 base = whole + (past < fraction ? 1 : 0);
    if (past == 0 || past > ~uint64_t{0} - kSlack) return false;  // a halfway point may lie in it
    *rounded = base;
    *scale = -k;
    return true;
  }
  return false;
}

// The value's decimal digits, exactly, with the power of ten of the last one.
std::string ExactDigits(const soft::Unpacked& x, int* scale) {
  Big n(x.Sig);
  *scale = 0;
  if (x.Exp >= 0) {
    n.ShiftLeft(x.Exp);
  } else {
    // sig / 2^k = sig * 5^k / 10^k
    n.MulPow(5, -x.Exp);
    *scale = x.Exp;
  }
  return n.Digits();
}

}  // namespace

int FormatDecimal(RealFields v, int precision, char* out) {
  precision = std::clamp(precision, 1, 21);
  char* p = out;
  if (v.Negative) *p++ = '-';
  if (soft::IsNan(v)) return static_cast<int>(p - out) + Copy("nan", p);
  if (soft::IsInf(v)) return static_cast<int>(p - out) + Copy("inf", p);
  if (soft::IsZero(v)) return static_cast<int>(p - out) + Emit(p, "0", 1, 0, precision);
  const soft::Unpacked x = soft::Unpack(v);
  U128 rounded = 0;
  int scale = 0;  // the value is digits * 10^scale
  if (RoundedDigitsQuick(x, precision, &rounded, &scale)) {
    char digits[48];
    int count = 0;
    for (U128 t = rounded; t; t /= 10) digits[count++] = static_cast<char>('0' + static_cast<int>(t % 10));
    std::reverse(digits, digits + count);
    return static_cast<int>(p - out) + Emit(p, digits, count, scale, precision);
  }
  std::string digits = ExactDigits(x, &scale);
  // Round to the precision's significant digits, half to even: the digits are exact.
  if (static_cast<int>(digits.size()) > precision) {
    const size_t cut = static_cast<size_t>(precision);
    const char next = digits[cut];
    const bool beyond = digits.find_first_not_of('0', cut + 1) != std::string::npos;
    const bool up = next > '5' || (next == '5' && (beyond || (digits[cut - 1] - '0') % 2 == 1));
    scale += static_cast<int>(digits.size() - cut);
    digits.resize(cut);
    if (up) {
      size_t k = cut;
      while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
      if (k == 0) {
        digits.insert(digits.begin(), '1');
      } else {
        ++digits[k - 1];
      }
    }
  }
  return static_cast<int>(p - out) + Emit(p, digits.data(), static_cast<int>(digits.size()), scale, precision);
}

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    char c = text[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits beyond these only matter as "something nonzero follows": no halfway point
// between two extended reals has more significant decimal digits.
constexpr size_t kExactDigits = 12000;

// digits * 10^scale, or a little more when digits beyond these were dropped,
// rounded from a 128-bit power of ten: false when a rounding boundary may lie within
// the error of that product, and then the exact quotient decides.
bool ParseQuick(bool negative, U128 digits, int scale, RealFields* v) {
  const int c = soft::Clz128(digits);
  const decimal::Approx t = decimal::PowerOfTen(scale);
  const decimal::U256 p = decimal::MulWide(digits << c, t.Sig);
  U128 a = p.Hi;
  int32_t exp = t.Exp - c + 128;
  if (!(a >> 127)) {
    a = (a << 1) | (p.Lo >> 127);
    --exp;
  }
  // The exact value lies in [a, a + 86] units of a's last place: the power short by
  // 25 * 2^-127 relatively, a's truncation, and with sticky digits (there are 38 of
  // them then) 10^-37 more.
  constexpr U128 kSlack = 128;
  if (a > ~U128{0} - kSlack) return false;
  const RealFields low = soft::RoundPack(negative, exp, a, false), high = soft::RoundPack(negative, exp, a + kSlack, false);
  if (!(low == high)) return false;
  *v = low;
  return true;
}

}  // namespace

size_t ParseDecimal(std::string_view text, RealFields* v) {
  size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  const std::string_view rest = text.substr(i);
  if (StartsWithNoCase(rest, "nan")) {
    size_t used = i + 3;
    if (used < text.size() && text[used] == '(') {
      size_t k = used + 1;
      while (k < text.size() && (IsDigit(text[k]) || (text[k] >= 'a' && text[k] <= 'z') ||
                                 (text[k] >= 'A' && text[k] <= 'Z') || text[k] == '_'))
        ++k;
      if (k < text.size() && text[k] == ')') used = k + 1;
    }
    *v = {neg, soft::kExpMax, soft::kTop | soft::kQuiet};
    return used;
  }
  if (StartsWithNoCase(rest, "inf")) {
    *v = soft::Inf(neg);
    return i + (StartsWithNoCase(rest, "infinity") ? 8 : 3);
  }
  // The first pass reads the number's form and its leading digits; all its digits are
  // read again only when those leave the result in doubt.
  const size_t digitsFrom = i;
  U128 leading = 0;  // the first 38 significant digits
  int leadingKept = 0;
  size_t kept = 0;
  bool sticky = false, any = false;
  int64_t scale = 0;  // the value is (the first `kept` significant digits) * 10^scale
  auto take = [&](char c, bool fraction) {
    any = true;
    if (kept == 0 && c == '0') {
      if (fraction) --scale;
      return;
    }
    if (leadingKept < 38) {
      leading = leading * 10 + static_cast<unsigned>(c - '0');
      ++leadingKept;
    }
    if (kept < kExactDigits) {
      ++kept;
      if (fraction) --scale;
    } else {
      sticky = sticky || c != '0';
      if (!fraction) ++scale;
    }
  };
  while (i < text.size() && IsDigit(text[i])) take(text[i++], false);
  if (i < text.size() && text[i] == '.') {
    size_t k = i + 1;
    while (k < text.size() && IsDigit(text[k])) take(text[k++], true);
    if (!any) return 0;
    i = k;
  }
  if (!any) return 0;
  const size_t digitsTo = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t k = i + 1;
    bool eneg = false;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) eneg = text[k++] == '-';
    if (k < text.size() && IsDigit(text[k])) {
      int64_t e = 0;
      while (k < text.size() && IsDigit(text[k])) {
        if (e < 1000000000) e = e * 10 + (text[k] - '0');
        ++k;
      }
      scale += eneg ? -e : e;
      i = k;
    }
  }
  if (kept == 0) {
    *v = soft::Zero(neg);
    return i;
  }
  // Far beyond the range: no need to build the powers.
  const int64_t lead = scale + static_cast<int64_t>(kept) - 1;  // power of ten of the first digit
  if (lead > 4933) {
    *v = soft::Inf(neg);
    return i;
  }
  if (lead < -4953) {
    *v = soft::Zero(neg);
    return i;
  }
  if (ParseQuick(neg, leading, static_cast<int>(lead - leadingKept + 1), v)) return i;
  Big d;
  size_t taken = 0;
  for (size_t k = digitsFrom; k < digitsTo && taken < kExactDigits; ++k) {
    if (!IsDigit(text[k]) || (taken == 0 && text[k] == '0')) continue;
    d.MulAdd(10, static_cast<uint32_t>(text[k] - '0'));
    ++taken;
  }
  if (scale >= 0) {
    d.MulPow(10, static_cast<int>(scale));
    const int len = d.BitLength();
    bool below = false;
    const int from = len - 128;
    U128 sig;
    if (from >= 0) {
      bool lowBelow = false;
      const uint64_t lo = d.Bits64(from, &lowBelow);
      bool ignored = false;
      const uint64_t hi = d.Bits64(from + 64, &ignored);
      sig = (U128{hi} << 64) | lo;
      below = lowBelow;
    } else {
      bool ignored = false;
      sig = ((U128{d.Bits64(64, &ignored)} << 64) | d.Bits64(0, &ignored)) << -from;
    }
    *v = soft::RoundPack(neg, from, sig, below || sticky);
    return i;
  }
  // d / 10^-scale: 129 quotient bits by long division, the remainder as sticky.
  Big m(1);
  m.MulPow(10, static_cast<int>(-scale));
  const int k = 128 - d.BitLength() + m.BitLength();
  Big num = d;
  Big den = m;
  if (k >= 0) {
    num.ShiftLeft(k);
  } else {
    den.ShiftLeft(-k);
  }
  den.ShiftLeft(128);
  bool top = false;
  U128 q = 0;
  for (int bit = 128; bit >= 0; --bit) {
    if (Cmp(num, den) >= 0) {
      num.Sub(den);
      if (bit == 128) {
        top = true;
      } else {
        q |= U128{1} << bit;
      }
    }
    den.ShiftRight1();
  }
  bool below = !num.IsZero() || sticky;
  int exp = -k;
  if (top) {
    below = below || (q & 1);
    q = (q >> 1) | (U128{1} << 127);
    ++exp;
  }
  *v = soft::RoundPack(neg, exp, q, below);
  return i;
}

}  // namespace swarm
