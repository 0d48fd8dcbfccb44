#!/usr/bin/env python3
"""Every decimal long double literal in the core must give the x87 value wherever
long double has another format. Where long double is binary128 (aarch64,
WebAssembly), the compiler rounds the decimal to 113 bits and the software Real
rounds that to 64: a second rounding that differs from the x87's single one only
when the 113-bit value lies exactly halfway between two 64-bit ones. This finds
every such literal and fails on any that would round differently.

usage: check-literals.py SOURCE_ROOT"""
import re
import sys
from fractions import Fraction
from pathlib import Path

LITERAL = re.compile(r"(?<![\w.])((?:\d+\.\d*|\.\d+)(?:[eE][+-]?\d+)?|\d+[eE][+-]?\d+)[lL]\b")


def round_to(value: Fraction, bits: int) -> Fraction:
    """value rounded to nearest even with a significand of the given bits (normal range)."""
    if value == 0:
        return value
    sign = -1 if value < 0 else 1
    v = abs(value)
    e = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** e > v:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)
    scaled = v * scale
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return sign * whole / scale


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    bad = 0
    count = 0
    for path in sorted(list(root.glob("src/**/*.cpp")) + list(root.glob("src/**/*.h"))):
        for number, line in enumerate(path.read_text().splitlines(), 1):
            code = line.split("//")[0]
            for m in LITERAL.finditer(code):
                count += 1
                exact = Fraction(m.group(1))
                direct = round_to(exact, 64)
                twice = round_to(round_to(exact, 113), 64)
                if direct != twice:
                    print(f"{path}:{number}: {m.group(0)} rounds differently through binary128")
                    bad += 1
    print(f"check-literals: {count} decimal long double literals, {bad} that round differently")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
