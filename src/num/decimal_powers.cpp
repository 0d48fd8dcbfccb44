#include "num/decimal_powers.h"

#include "num/big_natural.h"

namespace swarm::decimal {

namespace {

constexpr int kTableBits = 13;  // 10^(2^12) is the largest entry

// The top 128 bits of n, truncated.
Approx TopOf(const Big& n) {
  const int len = n.BitLength();
  bool below = false;
  const U128 hi = n.Bits64(len - 64, &below), lo = n.Bits64(len - 128, &below);
  return {(hi << 64) | lo, len - 128};
}

// 1/n to 128 bits, truncated: floor(2^(len + 127) / n) for n of len bits, not a power of two.
Approx ReciprocalOf(const Big& n) {
  const int len = n.BitLength();
  Big num(1);
  num.ShiftLeft(len + 127);
  Big den = n;
  den.ShiftLeft(127);
  U128 q = 0;
  for (int bit = 127; bit >= 0; --bit) {
    if (Cmp(num, den) >= 0) {
      num.Sub(den);
      q |= U128{1} << bit;
    }
    den.ShiftRight1();
  }
  return {q, -(len + 127)};
}

struct Table {
  Approx Up[kTableBits];    // 10^(2^i)
  Approx Down[kTableBits];  // 10^-(2^i)
};

const Table& Powers() {
  static const Table table = [] {
    Table t;
    for (int i = 0; i < kTableBits; ++i) {
      Big p(1);
      p.MulPow(10, 1 << i);
      t.Up[i] = TopOf(p);
      t.Down[i] = ReciprocalOf(p);
    }
    return t;
  }();
  return table;
}

// The product's top 128 bits, truncated.
Approx Mul(Approx a, Approx b) {
  const U256 p = MulWide(a.Sig, b.Sig);
  if (p.Hi >> 127) return {p.Hi, a.Exp + b.Exp + 128};
  return {(p.Hi << 1) | (p.Lo >> 127), a.Exp + b.Exp + 127};
}

}  // namespace

Approx PowerOfTen(int k) {
  if (k == 0) return {U128{1} << 127, -127};
  const Table& t = Powers();
  const Approx* entries = k > 0 ? t.Up : t.Down;
  unsigned m = static_cast<unsigned>(k > 0 ? k : -k);
  Approx r{};
  bool first = true;
  for (int i = 0; m; ++i, m >>= 1) {
    if (!(m & 1)) continue;
    r = first ? entries[i] : Mul(r, entries[i]);
    first = false;
  }
  return r;
}

}  // namespace swarm::decimal
