#!/usr/bin/env python3
"""Writes src/num/real_math_tables.h: every constant, polynomial and table that
src/num/real_math.cpp uses, computed with mpmath at high precision and rounded
once to the 64-bit significand of Real.

Each value is written as a hex floating literal with at most 64 significant
bits, so the compiler (or a software Real) reads it exactly: no decimal
conversion sits between this script and the bits the program computes with.

Usage: python3 scripts/gen-real-math.py [OUTPUT]   (needs python3-mpmath)
"""
import sys

import mpmath
from mpmath import mp, mpf

mp.prec = 400

# Significant bits of Real.
P = 64


def round_bits(v, bits=P):
    """v rounded to nearest even with `bits` significant bits (an exact mpf)."""
    with mpmath.workprec(bits):
        return +mpf(v)


def hex_literal(v, bits=P):
    """A C++ long double hex literal of v, which must have at most `bits` bits."""
    v = mpf(v)
    if v == 0:
        return "0x0p+0L"
    sign = "-" if v < 0 else ""
    man, exp = mpmath.mpf(abs(v)).man_exp
    man = int(man)
    n = man.bit_length()
    assert n <= bits, (v, n)
    # value = man * 2^exp = 1.frac * 2^(exp + n - 1)
    frac_bits = n - 1
    width = (frac_bits + 3) // 4
    frac = (man - (1 << frac_bits)) << (4 * width - frac_bits)
    digits = format(frac, "0%dx" % width) if width else ""
    digits = digits.rstrip("0")
    return "%s0x1%s%sp%+dL" % (sign, "." if digits else "", digits, exp + n - 1)


def split_hi_lo(v):
    hi = round_bits(v)
    lo = round_bits(v - hi)
    return hi, lo


def chebyshev_fit(f, a, b, tolerance):
    """Coefficients (lowest first) of the shortest near-minimax fit of f on [a, b]
    whose error stays below tolerance."""
    for degree in range(1, 30):
        with mpmath.workdps(60):
            poly, err = mpmath.chebyfit(f, [a, b], degree + 1, error=True)
        if err < tolerance:
            return [round_bits(c) for c in reversed(poly)], err
    raise RuntimeError("no fit reached the tolerance")


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else "src/num/real_math_tables.h"
    pi = mp.pi
    lines = []
    emit = lines.append

    emit("// Written by scripts/gen-real-math.py: do not edit; run the script again.")
    emit("// Every value is exact in Real (at most 64 significant bits).")
    emit("#pragma once")
    emit("")
    emit("#include <cstdint>")
    emit("")
    emit("#include \"num/real.h\"")
    emit("")
    emit("namespace swarm::real_math {")
    emit("")

    # pi/2 in four parts for the Cody-Waite reduction: the first three have
    # 64 - 21 bits so that k * part is exact for every k below 2^21.
    kbits = 21
    part_bits = P - kbits
    rest = pi / 2
    parts = []
    for i in range(3):
        # Truncate (not round) so the parts never overshoot and stay short.
        e = mpmath.floor(mpmath.log(abs(rest), 2))
        scale = mpf(2) ** (part_bits - 1 - e)
        part = mpmath.floor(rest * scale) / scale
        parts.append(part)
        rest -= part
    parts.append(round_bits(rest))
    emit("// pi/2 = kPio2Part1 + kPio2Part2 + kPio2Part3 + kPio2Part4 to about %d bits; the"
         % (3 * part_bits + P))
    emit("// first three hold %d bits each, so k times each is exact for |k| < 2^%d." % (part_bits, kbits))
    for i, p in enumerate(parts):
        emit("inline constexpr Real kPio2Part%d = %s;" % (i + 1, hex_literal(p)))
    emit("inline constexpr int kReductionBits = %d;" % kbits)
    # pi/2 in three full parts, for the arguments below 5 pi/4 (k is 0, +-1 or +-2,
    # so k times each part is exact).
    hi = round_bits(pi / 2)
    mid = round_bits(pi / 2 - hi)
    low = round_bits(pi / 2 - hi - mid)
    emit("inline constexpr Real kPio2Head = %s;" % hex_literal(hi))
    emit("inline constexpr Real kPio2Mid = %s;" % hex_literal(mid))
    emit("inline constexpr Real kPio2Tail = %s;" % hex_literal(low))
    emit("inline constexpr Real kTwoOverPi = %s;" % hex_literal(round_bits(2 / pi)))
    for name, v in (("Pio4", pi / 4), ("Pio2", pi / 2), ("Pi", pi), ("ThreePio4", 3 * pi / 4)):
        hi, lo = split_hi_lo(v)
        emit("inline constexpr Real k%sHi = %s;" % (name, hex_literal(hi)))
        emit("inline constexpr Real k%sLo = %s;" % (name, hex_literal(lo)))
    emit("")

    # Polynomials on |r| <= pi/4 (a little more, for the rounding of the quotient
    # that picks the quadrant).
    rmax = pi / 4 * (1 + mpf(2) ** -20)
    zmax = rmax * rmax

    def sin_tail(z):
        if z == 0:
            return mpf(-1) / 6
        r = mpmath.sqrt(z)
        return (mpmath.sin(r) - r) / (r * z)

    def cos_tail(z):
        if z == 0:
            return mpf(1) / 24
        r = mpmath.sqrt(z)
        return (mpmath.cos(r) - 1 + z / 2) / (z * z)

    sin_c, sin_err = chebyshev_fit(sin_tail, 0, zmax, mpf(2) ** -72 / zmax)
    cos_c, cos_err = chebyshev_fit(cos_tail, 0, zmax, mpf(2) ** -70 * mpf('0.7') / (zmax * zmax))
    emit("// sin r = r + r^3 (s0 + s1 z + ...), z = r^2, |r| <= pi/4; fit error %s." %
         mpmath.nstr(sin_err, 3))
    emit("inline constexpr Real kSinPoly[] = {")
    for c in sin_c:
        emit("    %s," % hex_literal(c))
    emit("};")
    emit("// cos r = 1 - z/2 + z^2 (c0 + c1 z + ...), z = r^2, |r| <= pi/4; fit error %s." %
         mpmath.nstr(cos_err, 3))
    emit("inline constexpr Real kCosPoly[] = {")
    for c in cos_c:
        emit("    %s," % hex_literal(c))
    emit("};")
    emit("")

    # atan: a table of atan(i / N) as hi + lo, the rest by a short series on
    # |u| <= 1/(2N); below kAtanTableStart / N a polynomial in t alone.
    n = 256
    start = 16
    umax = (mpf(1) / (2 * n)) * (1 + mpf(2) ** -10)

    def atan_tail(z):
        if z == 0:
            return mpf(-1) / 3
        u = mpmath.sqrt(z)
        return (mpmath.atan(u) - u) / (u * z)

    au_c, au_err = chebyshev_fit(atan_tail, 0, umax * umax, mpf(2) ** -72 / (umax * umax))
    tmax = (mpf(start) - mpf(1) / 2) / n * (1 + mpf(2) ** -10)
    at_c, at_err = chebyshev_fit(atan_tail, 0, tmax * tmax, mpf(2) ** -72 / (tmax * tmax))
    emit("inline constexpr int kAtanTableSize = %d;" % n)
    emit("inline constexpr int kAtanTableStart = %d;" % start)
    emit("// atan u = u + u^3 (a0 + a1 u^2 + ...), |u| <= 1/%d; fit error %s." %
         (2 * n, mpmath.nstr(au_err, 3)))
    emit("inline constexpr Real kAtanNearPoly[] = {")
    for c in au_c:
        emit("    %s," % hex_literal(c))
    emit("};")
    emit("// atan t = t + t^3 (a0 + a1 t^2 + ...), |t| <= %d.5/%d; fit error %s." %
         (start - 1, n, mpmath.nstr(at_err, 3)))
    emit("inline constexpr Real kAtanSmallPoly[] = {")
    for c in at_c:
        emit("    %s," % hex_literal(c))
    emit("};")
    emit("// atan(i / %d) = kAtanTable[i][0] + kAtanTable[i][1]." % n)
    emit("inline constexpr Real kAtanTable[][2] = {")
    for i in range(n + 1):
        hi, lo = split_hi_lo(mpmath.atan(mpf(i) / n))
        emit("    {%s, %s}," % (hex_literal(hi), hex_literal(lo)))
    emit("};")
    emit("")

    # 2/pi in 32-bit words for the reduction of huge arguments: bit j of the
    # fraction (weight 2^-j, j >= 1) is bit 31 - (j-1) % 32 of word (j-1) / 32.
    max_exp = 16384
    words = (max_exp + 64 + 256) // 32 + 2
    with mpmath.workprec(words * 32 + 64):
        v = 2 / mpmath.pi
        bits = int(mpmath.floor(v * mpf(2) ** (words * 32)))
    emit("// The binary fraction of 2/pi, 32 bits a word, most significant first,")
    emit("// far enough for the largest finite Real.")
    emit("inline constexpr int kTwoOverPiWords = %d;" % words)
    emit("inline constexpr uint32_t kTwoOverPiBits[kTwoOverPiWords] = {")
    row = []
    for w in range(words):
        shift = 32 * (words - 1 - w)
        row.append("0x%08x," % ((bits >> shift) & 0xFFFFFFFF))
        if len(row) == 6:
            emit("    " + " ".join(row))
            row = []
    if row:
        emit("    " + " ".join(row))
    emit("};")
    emit("")
    emit("}  // namespace swarm::real_math")

    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
