// Natural numbers of any size, for the exact decimal conversions of extended reals
// and the powers of ten their quick paths start from.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace swarm::decimal {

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

}  // namespace swarm::decimal
