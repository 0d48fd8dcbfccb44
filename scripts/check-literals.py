#!/usr/bin/env python3
"""The core writes its decimal constants as Reals (0.002_r), never as long double
literals (0.002L). A long double literal is rounded by the target's long double,
which is binary128 on aarch64 and WebAssembly, and an expression such as
(n - 500) * 0.002L is then computed in that format, not in the Real's: the run
differs from x86-64's. Hexadecimal literals of at most 64 significant bits are
exact in every format and stay allowed.

This fails on every decimal long double literal, and on every use of the type
long double, in the core's floors outside src/num (src/num holds the Real and the
conversions between it and the platform's long double).

usage: check-literals.py SOURCE_ROOT"""
import re
import sys
from pathlib import Path

FLOORS = ["num", "sim", "rules", "render", "measure", "music", "io", "step", "ui"]
DECIMAL_LONG = re.compile(r"(?<![\w.])((?:\d+\.\d*|\.\d+)(?:[eE][+-]?\d+)?|\d+[eE][+-]?\d+)[lL]\b")
REAL = re.compile(r"(?<![\w.])(?:\d+\.\d*|\.\d+|\d+)(?:[eE][+-]?\d+)?_r\b")
LONG_DOUBLE = re.compile(r"\blong\s+double\b")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def code_lines(text: str):
    """Each line's code, without comments and string literals."""
    in_block = False
    for number, line in enumerate(text.splitlines(), 1):
        code = ""
        rest = STRING.sub('""', line)
        while rest:
            if in_block:
                end = rest.find("*/")
                if end < 0:
                    rest = ""
                else:
                    rest = rest[end + 2:]
                    in_block = False
                continue
            line_comment, block = rest.find("//"), rest.find("/*")
            if line_comment >= 0 and (block < 0 or line_comment < block):
                code += rest[:line_comment]
                break
            if block >= 0:
                code += rest[:block]
                rest = rest[block + 2:]
                in_block = True
                continue
            code += rest
            break
        yield number, code


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    bad = 0
    reals = 0
    for floor in FLOORS:
        for path in sorted((root / "src" / floor).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for number, code in code_lines(path.read_text()):
                reals += len(REAL.findall(code))
                for m in DECIMAL_LONG.finditer(code):
                    print(f"{path}:{number}: {m.group(0)} is computed in the platform's long double: write {m.group(1)}_r")
                    bad += 1
                if floor != "num" and LONG_DOUBLE.search(code):
                    print(f"{path}:{number}: long double outside src/num: use Real")
                    bad += 1
    print(f"check-literals: {reals} Real literals, {bad} long double literals or uses in the core")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
