// The software extended real against the x87 hardware: random operands of every
// kind (normals over the whole range, denormals, near-ties, near-cancellations,
// infinities, NaNs, zeros), one operation at a time, compared to the bit. Shared by
// the tests (a few hundred thousand pairs) and the soak (`make real-soak`).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "num/decimal.h"
#include "num/real_fields.h"
#include "num/real_ops.h"

namespace swarm::realcheck {

// Name's table is indexed by these values and the soak walks them from 0 up to Parse, so Parse
// must stay last and each new operation needs a name at the same position in kNames.
enum class Op { Add, Sub, Mul, Div, Sqrt, Compare, FromInt, ToInt, FromDouble, ToDouble, ToFloat, Floor, Format, Parse };

inline const char* Name(Op op) {
  static const char* const kNames[] = {"add",      "sub",       "mul",     "div",   "sqrt",   "compare", "from-int",
                                       "to-int64", "from-double", "to-double", "to-float", "floor",  "format", "parse"};
  // Precondition: op is one of the listed enumerators, since the value is used directly as an
  // index into kNames.
  return kNames[static_cast<int>(op)];
}

// The soak adds up Checked and Mismatches from each thread's Result, and an empty First means that
// part saw no mismatch.
struct Result {
  uint64_t Checked = 0;
  uint64_t Mismatches = 0;
  std::string First;  // the first mismatch, described
};

inline std::string Describe(RealFields f) {
  char t[48];
  // Sign, a 4-digit hex exponent and a 16-digit hex significand; a positive value with exponent
  // 0x3fff and only the top significand bit set prints as +3fff:8000000000000000.
  std::snprintf(t, sizeof t, "%c%04x:%016llx", f.Negative ? '-' : '+', f.Exponent,
                static_cast<unsigned long long>(f.Significand));
  return t;
}

class Operands {
 public:
  // The same seed gives the same operand sequence, so a mismatch the soak reports can be replayed
  // from its seed and thread number.
  explicit Operands(uint64_t seed) : rng_(seed) {}

  // Any value the FPU makes, weighted towards the places where rounding is hard.
  RealFields Any() {
    RealFields f;
    f.Negative = (rng_() & 1) != 0;
    // Out of 64, 40 draws take the usual range, 12 any finite nonzero exponent, 4 the bottom, 4
    // near overflow and 4 the all-ones exponent.
    const unsigned kind = static_cast<unsigned>(rng_() % 64);
    if (kind < 40) {
      // Biased exponents 16303 to 16462, i.e. unbiased -80 to 79.
      f.Exponent = static_cast<uint16_t>(16383 - 80 + static_cast<int>(rng_() % 160));  // the usual range
    } else if (kind < 52) {
      f.Exponent = static_cast<uint16_t>(1 + rng_() % 0x7FFE);  // anywhere
    } else if (kind < 56) {
      // Exponent 0 gives denormals or zero; 1 to 79 give the smallest normals.
      f.Exponent = static_cast<uint16_t>(rng_() % 80);  // denormals and the smallest normals
    } else if (kind < 60) {
      // 0x7FFE is the largest finite exponent, so this spans 0x7FAF to 0x7FFE.
      f.Exponent = static_cast<uint16_t>(0x7FFE - rng_() % 80);  // near overflow
    } else {
      f.Exponent = 0x7FFF;
    }
    uint64_t s = rng_();
    // Cases 3 to 7 leave the significand fully random, so five draws in eight are unshaped.
    switch (rng_() % 8) {
      case 0: s &= ~uint64_t{0} << (rng_() % 64); break;                // trailing zeros: exact results, ties
      case 1: s |= ~uint64_t{0} >> (rng_() % 64); break;                // trailing ones
      case 2: s = (rng_() % 4 == 0) ? 0 : s >> (rng_() % 64); break;   // few bits
      default: break;
    }
    if (f.Exponent == 0x7FFF) {
      s = (rng_() % 3 == 0) ? 0 : s;  // infinities or NaNs, quiet or signalling
    }
    // Exponent zero keeps kTop clear and every other exponent sets it.
    f.Significand = f.Exponent == 0 ? (s & ~soft::kTop) : (s | soft::kTop);
    return f;
  }

  // A second operand close to the first in exponent, and often in significand, so
  // that sums cancel and quotients sit near 1.
  RealFields Near(RealFields a) {
    RealFields b = Any();
    // Zero, denormal and top-exponent first operands, and half of the rest, get an unrelated
    // second operand.
    if (a.Exponent == 0 || a.Exponent >= 0x7FFE || rng_() % 2 == 0) return b;
    b.Exponent = static_cast<uint16_t>(a.Exponent + static_cast<int>(rng_() % 5) - 2);
    // The offset can leave the finite normal range; with a at exponent 1 and offset -2 the
    // uint16_t wraps to 0xFFFF, so b takes a's exponent instead.
    if (b.Exponent == 0 || b.Exponent >= 0x7FFF) b.Exponent = a.Exponent;
    // XOR with a random word shifted right by a random amount flips only low bits, so b often
    // shares a's leading bits.
    if (rng_() % 2 == 0) b.Significand = a.Significand ^ (rng_() >> (rng_() % 64));
    b.Significand |= soft::kTop;
    return b;
  }

  uint64_t Bits() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

#if defined(__x86_64__) || defined(__i386__)

namespace detail {

// Comparing fields rather than with == makes NaN payloads and the sign of zero count.
inline bool Same(long double h, SoftReal s) { return FieldsOf(h) == s.Fields(); }

}  // namespace detail

// Checks count operand pairs of one operation; stops describing after the first.
inline Result Check(Op op, uint64_t count, uint64_t seed) {
  // Mixing in op gives each operation its own operand stream under the same seed.
  Operands gen(seed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(op));
  Result r;
  auto fail = [&](const std::string& what) {
    // Every mismatch is counted, but only the first is described.
    if (r.Mismatches++ == 0) r.First = std::string(Name(op)) + ": " + what;
  };
  for (uint64_t n = 0; n < count; ++n) {
    const RealFields fa = gen.Any();
    const RealFields fb = gen.Near(fa);
    const long double ha = HardRealOf(fa), hb = HardRealOf(fb);
    // Both sides start from the same fields, so any difference comes from the operation alone.
    const SoftReal sa(fa), sb(fb);
    auto pair = [&] { return Describe(fa) + " " + Describe(fb); };
    switch (op) {
      case Op::Add:
        if (!detail::Same(ha + hb, sa + sb)) fail(pair() + " gives " + Describe((sa + sb).Fields()) + ", not " + Describe(FieldsOf(ha + hb)));
        break;
      case Op::Sub:
        if (!detail::Same(ha - hb, sa - sb)) fail(pair() + " gives " + Describe((sa - sb).Fields()) + ", not " + Describe(FieldsOf(ha - hb)));
        break;
      case Op::Mul:
        if (!detail::Same(ha * hb, sa * sb)) fail(pair() + " gives " + Describe((sa * sb).Fields()) + ", not " + Describe(FieldsOf(ha * hb)));
        break;
      case Op::Div:
        if (!detail::Same(ha / hb, sa / sb)) fail(pair() + " gives " + Describe((sa / sb).Fields()) + ", not " + Describe(FieldsOf(ha / hb)));
        break;
      case Op::Sqrt: {
        const long double h = __builtin_sqrtl(ha);
        if (!detail::Same(h, Sqrt(sa))) fail(Describe(fa) + " gives " + Describe(Sqrt(sa).Fields()) + ", not " + Describe(FieldsOf(h)));
        break;
      }
      case Op::Compare: {
        // Six relations packed into a 6-bit mask; with a NaN operand only != holds, giving 8.
        const int h = (ha < hb) | (ha <= hb) << 1 | (ha == hb) << 2 | (ha != hb) << 3 | (ha > hb) << 4 | (ha >= hb) << 5;
        const int s = (sa < sb) | (sa <= sb) << 1 | (sa == sb) << 2 | (sa != sb) << 3 | (sa > sb) << 4 | (sa >= sb) << 5;
        if (h != s) fail(pair() + " orders as " + std::to_string(s) + ", not " + std::to_string(h));
        break;
      }
      case Op::FromInt: {
        // Random shifts spread the magnitudes from 0 or -1 up to full width; j keeps the low 32
        // bits of i.
        const int64_t i = static_cast<int64_t>(gen.Bits()) >> (gen.Bits() % 64);
        const int32_t j = static_cast<int32_t>(i);
        const uint64_t u = gen.Bits() >> (gen.Bits() % 64);
        if (!detail::Same(static_cast<long double>(i), SoftReal(i)) ||
            !detail::Same(static_cast<long double>(j), SoftReal(j)) ||
            !detail::Same(static_cast<long double>(u), SoftReal(u)))
          fail(std::to_string(i) + " / " + std::to_string(j) + " / " + std::to_string(u));
        break;
      }
      case Op::ToInt: {
        // Truncation of every value, through the program's own conversion.
        RealFields f = fa;
        // Finite nonzero values get unbiased exponents -4 to 65, covering pure fractions and
        // magnitudes past 2^63 that saturate.
        if (f.Exponent != 0 && f.Exponent < 0x7FFF) f.Exponent = static_cast<uint16_t>(16383 - 4 + gen.Bits() % 70);
        const long double h = HardRealOf(f);
        const SoftReal s(f);
        int64_t want = 0;
        if (h != h) {
          want = 0;
        } else if (h >= 0x1p63L) {
          want = INT64_MAX;
        } else if (h < -0x1p63L) {
          want = INT64_MIN;
        } else {
          want = static_cast<int64_t>(h);
        }
        int64_t got = 0;
        // The soft side mirrors the same NaN, saturation and truncation rules, so only the
        // conversion itself is compared.
        if (IsNan(s)) {
          got = 0;
        } else if (s >= SoftReal(0x1p63L)) {
          got = INT64_MAX;
        } else if (s < SoftReal(-0x1p63L)) {
          got = INT64_MIN;
        } else {
          got = static_cast<int64_t>(s);
        }
        if (want != got) fail(Describe(f) + " gives " + std::to_string(got) + ", not " + std::to_string(want));
        break;
      }
      case Op::FromDouble: {
        const uint64_t bits = gen.Bits();
        double d;
        std::memcpy(&d, &bits, 8);
        float fl;
        // The float takes bits 17 to 48 of the same random word.
        const uint32_t fbits = static_cast<uint32_t>(bits >> 17);
        std::memcpy(&fl, &fbits, 4);
        if (!detail::Same(static_cast<long double>(d), SoftReal(d)) || !detail::Same(static_cast<long double>(fl), SoftReal(fl)))
          fail(std::to_string(bits));
        break;
      }
      case Op::ToDouble: {
        // Values around the double's range as well as in it.
        RealFields f = fa;
        // Half the time the unbiased exponent is -1100 to 1099, past double's range on both sides,
        // so overflow and denormal rounding are reached.
        if (f.Exponent != 0 && f.Exponent < 0x7FFF && gen.Bits() % 2) f.Exponent = static_cast<uint16_t>(16383 - 1100 + gen.Bits() % 2200);
        const double h = static_cast<double>(HardRealOf(f)), s = static_cast<double>(SoftReal(f));
        if (std::memcmp(&h, &s, 8) != 0) fail(Describe(f));
        break;
      }
      case Op::ToFloat: {
        RealFields f = fa;
        // Likewise -170 to 169 reaches float overflow and float denormals.
        if (f.Exponent != 0 && f.Exponent < 0x7FFF && gen.Bits() % 2) f.Exponent = static_cast<uint16_t>(16383 - 170 + gen.Bits() % 340);
        const float h = static_cast<float>(HardRealOf(f)), s = static_cast<float>(SoftReal(f));
        if (std::memcmp(&h, &s, 4) != 0) fail(Describe(f));
        break;
      }
      case Op::Floor: {
        RealFields f = fa;
        // Unbiased exponents -4 to 67 give fractions, mixed values and magnitudes where every
        // value is already whole.
        if (f.Exponent != 0 && f.Exponent < 0x7FFF) f.Exponent = static_cast<uint16_t>(16383 - 4 + gen.Bits() % 72);
        const long double h = HardRealOf(f);
        if (!detail::Same(__builtin_floorl(h), Floor(SoftReal(f))) || !detail::Same(__builtin_ceill(h), Ceil(SoftReal(f))))
          fail(Describe(f));
        break;
      }
      case Op::Format: {
        // Every fourth pair uses precision 1 to 21; the rest use 21.
        const int precision = n % 4 == 0 ? 1 + static_cast<int>(gen.Bits() % 21) : 21;
        char want[kDecimalCapacity + 16], got[kDecimalCapacity];
        std::snprintf(want, sizeof want, "%.*Lg", precision, ha);
        const int len = FormatDecimal(fa, precision, got);
        // The C library's %Lg text is the reference, so the two strings must agree character for
        // character.
        if (std::string(want) != std::string(got, static_cast<size_t>(len)))
          fail(Describe(fa) + " %." + std::to_string(precision) + "Lg is " + std::string(got, static_cast<size_t>(len)) + ", not " + want);
        break;
      }
      case Op::Parse: {
        // Printed at a random precision, then often a digit changed: most are not
        // the text of any extended real, and some lie on the halfway points.
        char text[kDecimalCapacity + 16];
        // Precision 1 to 24.
        std::snprintf(text, sizeof text, "%.*Lg", 1 + static_cast<int>(gen.Bits() % 24), ha);
        const size_t len = std::strlen(text);
        // A third of the time one character is redrawn if it is a digit; the new digit may equal
        // the old.
        if (gen.Bits() % 3 == 0) {
          const size_t at = gen.Bits() % len;
          if (text[at] >= '0' && text[at] <= '9') text[at] = static_cast<char>('0' + gen.Bits() % 10);
        }
        RealFields got;
        const size_t used = ParseDecimal(text, &got);
        const long double want = std::strtold(text, nullptr);
        // ParseDecimal must consume the whole text and give exactly the fields strtold gives.
        if (used != len || !(got == FieldsOf(want)))
          fail(std::string(text) + " reads as " + Describe(got) + ", not " + Describe(FieldsOf(want)));
        break;
      }
    }
    // Pairs that mismatched are counted as checked too.
    ++r.Checked;
  }
  return r;
}

#endif

}  // namespace swarm::realcheck
