#!/usr/bin/env bash
# Builds the population-file fuzzer with Debian's clang (libFuzzer, ASan, UBSan) into
# build-fuzz/ and runs it for SECONDS (default 60) on a scratch copy of fuzz/corpus,
# so the seed corpus stays as committed. Findings are left in build-fuzz/.
#   usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
cxx="${CXX:-clang++}"

mkdir -p "$out"
echo "building $out/population_fuzz"
"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Wall -Wextra \
  -I"$root/src" "$root/fuzz/population_fuzz.cpp" "$root"/src/io/*.cpp "$root/src/sim/world.cpp" \
  -o "$out/population_fuzz"

scratch="$out/corpus"
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$root"/fuzz/corpus/* "$scratch"/

log="$out/fuzz.log"
echo "fuzzing for $seconds s; log in $log"
set +e
"$out/population_fuzz" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/" \
  "$scratch" >"$log" 2>&1
status=$?
set -e

execs="$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log" | tail -n 1)"
runs="$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$log" | tail -n 1)"
files="$(find "$scratch" -type f | wc -l)"
bytes="$(du -sb "$scratch" | cut -f1)"
echo "exec/s: ${execs:-?} (${runs:-?} runs)"
echo "corpus: $files files, $bytes bytes in $scratch"
if [ "$status" -ne 0 ]; then
  echo "the fuzzer stopped with status $status; the finding:"
  grep -E 'ERROR|SUMMARY|population_fuzz:|artifact' "$log" | head -n 20
  exit "$status"
fi
