#!/usr/bin/env bash
# Builds the readers' fuzzers with Debian's clang (libFuzzer, ASan, UBSan) into
# build-fuzz/ (fuzz/CMakeLists.txt) and runs each for SECONDS (default 60), one after
# the other, on a scratch copy of its seed corpus, so the committed corpora stay as
# they are. The session seeds are written by swarm-batch from BUILD_DIR (default
# build/). Findings are left in build-fuzz/<fuzzer>-findings/; the status is the
# first failing fuzzer's. The run link's fuzzer (fuzz/link_fuzz.js) runs under node on
# the core compiled by emscripten (build-wasm/, which make cross-test and make web build;
# built here when missing).
#   usage: scripts/fuzz.sh [SECONDS] [FUZZER...]   (population session plan replay sweep link)
set -euo pipefail

seconds="${1:-60}"
shift || true
fuzzers=("$@")
[ "${#fuzzers[@]}" -gt 0 ] || fuzzers=(population session plan replay sweep link)
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
build="${BUILD_DIR:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cxx="${CXX:-clang++}"

command -v "$cxx" >/dev/null || { echo "fuzz: $cxx is missing (apt-get install clang libclang-rt-14-dev)"; exit 2; }
echo "building the fuzzers in $out"
cmake -S "$root/fuzz" -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=None >/dev/null
targets=()
for f in "${fuzzers[@]}"; do [ "$f" = link ] || targets+=("${f}_fuzz"); done
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$out" -j"${JOBS:-2}" --target "${targets[@]}" >"$out/build.log" 2>&1 ||
    { tail -n 30 "$out/build.log"; exit 2; }
fi

# The run link's fuzzer: node, the page's link.js and the core in WebAssembly.
link_fuzz() {
  local seconds="$1" corpus="$2" findings="$3" log="$4" core="$root/build-wasm/core/swarm-core.js"
  if [ ! -f "$core" ]; then
    if [ -f "$root/build-wasm/CMakeCache.txt" ]; then
      NODE_PATH=/usr/share/nodejs PKG_CONFIG_LIBDIR=/nonexistent cmake --build "$root/build-wasm" -j"${JOBS:-2}" \
        --target swarm-core >"$out/link-build.log" 2>&1 || { tail -n 30 "$out/link-build.log"; return 2; }
    else
      (cd "$root" && bash scripts/web-build.sh "$out/web") >"$out/link-build.log" 2>&1 ||
        { tail -n 30 "$out/link-build.log"; return 2; }
    fi
  fi
  node --no-experimental-fetch "$root/fuzz/link_fuzz.js" "$core" "$seconds" "$corpus" "$findings" >"$log" 2>&1
}

# Seeds the programs write: sessions from swarm-batch runs in a few set-ups.
session_seeds() {
  local dir="$1" batch="$build/swarm-batch"
  if [ ! -x "$batch" ]; then
    echo "fuzz: $batch is missing (make build first): the session fuzzer has no seeds"
    return 1
  fi
  local k=0
  while read -r script; do
    k=$((k + 1))
    # shellcheck disable=SC2086
    "$batch" --seed "$k" --world 320x240 $script --save-session "$dir/session$k.json" >/dev/null
  done <<'SCRIPTS'
--steps 3
--control TrackBarPopulation=40 --control RadioGroupRules=19 --steps 5
--control RadioGroupSpace=5 --control TrackBarPopulation=700 --steps 2
--control RadioGroupObstacles=1 --gesture ctrl-left@30,40 --gesture ctrl-left@2000000000,-5 --steps 2
--control RadioGroupColor=11 --control TrackBarMeasureRadius=120 --control EditFocus=ok --steps 4
SCRIPTS
}

status=0
for f in "${fuzzers[@]}"; do
  scratch="$out/$f-corpus"
  findings="$out/$f-findings"
  rm -rf "$scratch"
  mkdir -p "$scratch" "$findings"
  if [ -d "$root/fuzz/corpus/$f" ]; then cp "$root/fuzz/corpus/$f"/* "$scratch"/; fi
  if [ -d "$root/fuzz/regressions/$f" ]; then cp "$root/fuzz/regressions/$f"/* "$scratch"/; fi
  extra=()
  if [ "$f" = session ]; then
    session_seeds "$scratch" || true
    extra=(-max_len=4000000 -rss_limit_mb=4096)
  fi
  log="$out/$f.log"
  echo "$f: fuzzing for $seconds s; log in $log"
  if [ "$f" = link ]; then
    set +e
    link_fuzz "$seconds" "$scratch" "$findings" "$log"
    s=$?
    set -e
    tail -n 3 "$log"
    if [ "$s" -ne 0 ]; then
      echo "$f: the fuzzer stopped with status $s"
      [ "$status" -ne 0 ] || status=$s
    fi
    continue
  fi
  set +e
  "$out/${f}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 \
    -artifact_prefix="$findings/" "${extra[@]}" "$scratch" >"$log" 2>&1
  s=$?
  set -e
  runs="$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$log" | tail -n 1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$log" | tail -n 1)"
  cov="$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)"
  echo "$f: ${runs:-?} runs, ${rate:-?} exec/s, ${cov:-no coverage line}"
  if [ "$s" -ne 0 ]; then
    echo "$f: the fuzzer stopped with status $s; the finding:"
    grep -E 'ERROR|SUMMARY|_fuzz:|artifact' "$log" | head -n 20
    [ "$status" -ne 0 ] || status=$s
  fi
done
exit "$status"
