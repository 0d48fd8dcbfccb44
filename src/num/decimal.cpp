#include "num/decimal.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace swarm {

namespace {

using soft::U128;

// A natural number in base 2^32, least significant word first, no leading zero words.
class Big {
 public:
  explicit Big(uint64_t v = 0) {
    while (v) {
      w_.push_back(static_cast<uint32_t>(v));
      v >>= 32;
    }
  }
  bool IsZero() const { return w_.empty(); }
  int BitLength() const {
    if (w_.empty()) return 0;
    return static_cast<int>(32 * w_.size()) - std::countl_zero(w_.back());
  }
  void MulAdd(uint32_t m, uint32_t a) {
    uint64_t carry = a;
    for (uint32_t& x : w_) {
      const uint64_t t = uint64_t{x} * m + carry;
      x = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) w_.push_back(static_cast<uint32_t>(carry));
  }
  // Divides by d and returns the remainder.
  uint32_t DivSmall(uint32_t d) {
    uint64_t rem = 0;
    for (size_t k = w_.size(); k-- > 0;) {
      const uint64_t cur = (rem << 32) | w_[k];
      w_[k] = static_cast<uint32_t>(cur / d);
      rem = cur % d;
    }
    Trim();
    return static_cast<uint32_t>(rem);
  }
  void ShiftLeft(int bits) {
    if (w_.empty() || bits == 0) return;
    const size_t words = static_cast<size_t>(bits / 32);
    const int rest = bits % 32;
    w_.insert(w_.begin(), words, 0);
    if (rest) {
      uint32_t carry = 0;
      for (size_t k = words; k < w_.size(); ++k) {
        const uint32_t x = w_[k];
        w_[k] = (x << rest) | carry;
        carry = x >> (32 - rest);
      }
      if (carry) w_.push_back(carry);
    }
  }
  void ShiftRight1() {
    for (size_t k = 0; k < w_.size(); ++k) {
      w_[k] = (w_[k] >> 1) | (k + 1 < w_.size() ? w_[k + 1] << 31 : 0);
    }
    Trim();
  }
  // The bits [from, from + 64) and whether any bit below from is set.
  uint64_t Bits64(int from, bool* below) const {
    uint64_t r = 0;
    for (int k = 0; k < 64; ++k) r |= uint64_t{Bit(from + k)} << k;
    *below = false;
    for (int k = 0; k < from && !*below; ++k) *below = Bit(k);
    return r;
  }
  bool Bit(int k) const {
    if (k < 0) return false;
    const size_t word = static_cast<size_t>(k / 32);
    return word < w_.size() && ((w_[word] >> (k % 32)) & 1);
  }
  friend int Cmp(const Big& a, const Big& b) {
    if (a.w_.size() != b.w_.size()) return a.w_.size() < b.w_.size() ? -1 : 1;
    for (size_t k = a.w_.size(); k-- > 0;) {
      if (a.w_[k] != b.w_[k]) return a.w_[k] < b.w_[k] ? -1 : 1;
    }
    return 0;
  }
  // *this -= b, b <= *this.
  void Sub(const Big& b) {
    int64_t borrow = 0;
    for (size_t k = 0; k < w_.size(); ++k) {
      int64_t t = int64_t{w_[k]} - borrow - (k < b.w_.size() ? int64_t{b.w_[k]} : 0);
      borrow = t < 0;
      if (t < 0) t += int64_t{1} << 32;
      w_[k] = static_cast<uint32_t>(t);
    }
    Trim();
  }
  // The decimal digits, most significant first ("" for zero).
  std::string Digits() const {
    Big t = *this;
    std::string out;
    while (!t.IsZero()) {
      uint32_t chunk = t.DivSmall(1000000000);
      for (int k = 0; k < 9; ++k) {
        out.push_back(static_cast<char>('0' + chunk % 10));
        chunk /= 10;
      }
    }
    while (!out.empty() && out.back() == '0') out.pop_back();
    std::reverse(out.begin(), out.end());
    return out;
  }
  void MulPow(uint32_t base, int exp) {
    // The largest power of the base below 2^32 at a time.
    uint32_t step = base;
    int per = 1;
    while (uint64_t{step} * base < (uint64_t{1} << 32)) step *= base, ++per;
    for (; exp >= per; exp -= per) MulAdd(step, 0);
    for (; exp > 0; --exp) MulAdd(base, 0);
  }

 private:
  void Trim() {
    while (!w_.empty() && w_.back() == 0) w_.pop_back();
  }
  std::vector<uint32_t> w_;
};

int Copy(const char* s, char* out) {
  int n = 0;
  while (s[n]) out[n] = s[n], ++n;
  return n;
}

}  // namespace

int FormatDecimal(RealFields v, int precision, char* out) {
  precision = std::clamp(precision, 1, 21);
  char* p = out;
  if (v.Negative) *p++ = '-';
  if (soft::IsNan(v)) return static_cast<int>(p - out) + Copy("nan", p);
  if (soft::IsInf(v)) return static_cast<int>(p - out) + Copy("inf", p);
  std::string digits;
  int scale = 0;  // the value is digits * 10^scale
  if (soft::IsZero(v)) {
    digits = "0";
  } else {
    const soft::Unpacked x = soft::Unpack(v);
    Big n(x.Sig);
    if (x.Exp >= 0) {
      n.ShiftLeft(x.Exp);
    } else {
      // sig / 2^k = sig * 5^k / 10^k
      n.MulPow(5, -x.Exp);
      scale = x.Exp;
    }
    digits = n.Digits();
  }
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
        digits.pop_back();
        ++scale;
      } else {
        ++digits[k - 1];
      }
    }
  }
  // The power of ten of the first digit decides between the two forms, as %g does.
  const int x = static_cast<int>(digits.size()) - 1 + scale;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (x < -4 || x >= precision) {
    *p++ = digits[0];
    if (digits.size() > 1) {
      *p++ = '.';
      for (size_t k = 1; k < digits.size(); ++k) *p++ = digits[k];
    }
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    const int ax = x < 0 ? -x : x;
    if (ax < 10) *p++ = '0';
    const std::string e = std::to_string(ax);
    for (char c : e) *p++ = c;
  } else if (x < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int k = -1; k > x; --k) *p++ = '0';
    for (char c : digits) *p++ = c;
  } else {
    const int intDigits = x + 1;
    for (int k = 0; k < intDigits; ++k) *p++ = k < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(k)] : '0';
    if (static_cast<int>(digits.size()) > intDigits) {
      *p++ = '.';
      for (size_t k = static_cast<size_t>(intDigits); k < digits.size(); ++k) *p++ = digits[k];
    }
  }
  return static_cast<int>(p - out);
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
  Big d;
  size_t kept = 0;
  bool sticky = false, any = false;
  int64_t scale = 0;
  auto take = [&](char c, bool fraction) {
    any = true;
    if (kept == 0 && c == '0') {
      if (fraction) --scale;
      return;
    }
    if (kept < kExactDigits) {
      d.MulAdd(10, static_cast<uint32_t>(c - '0'));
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
    const bool before = any;
    while (k < text.size() && IsDigit(text[k])) take(text[k++], true);
    if (!any) return 0;
    (void)before;
    i = k;
  }
  if (!any) return 0;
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
  if (d.IsZero()) {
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
