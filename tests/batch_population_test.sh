#!/usr/bin/env bash
# swarm-batch --save and --load: a saved population loads into a fresh run as the same
# agents, and a file or folder that fails stops the run naming the option and the reason.
#   usage: tests/batch_population_test.sh PATH/TO/swarm-batch
set -euo pipefail

batch="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs swarm-batch expecting it to fail; its standard error must mention each of the further words.
expect_failure() {
  local what="$1" args="$2"
  shift 2
  if "$batch" $args 2>"$tmp/err"; then fail "$what: succeeded"; fi
  for word in "$@"; do
    grep -qF -- "$word" "$tmp/err" || fail "$what: no \"$word\" in: $(cat "$tmp/err")"
  done
}

# Under rule 0 in infinite space the step after a load moves each agent by its own
# velocity only, so a run that saves and reloads and a fresh run that loads the same
# file agree. Depth is not in the file, so its column is left out.
"$batch" --seed 1 --set RuleIndex=0 --set SpaceMode=2 --control TrackBarPopulation=50 --steps 10 \
  --save "$tmp/a.txt" --load "$tmp/a.txt" --dump "$tmp/a.dump"
"$batch" --seed 2 --set SpaceMode=2 --load "$tmp/a.txt" --dump "$tmp/b.dump"
[ "$(wc -l <"$tmp/a.txt")" -eq 54 ] || fail "the file should hold 4 + 50 lines"
[ "$(wc -l <"$tmp/b.dump")" -eq 50 ] || fail "the fresh run should hold 50 agents"
cut -d' ' -f1-3,5,6 "$tmp/a.dump" >"$tmp/a.cut"
cut -d' ' -f1-3,5,6 "$tmp/b.dump" >"$tmp/b.cut"
cmp -s "$tmp/a.cut" "$tmp/b.cut" || fail "the dumps differ: $(diff "$tmp/a.cut" "$tmp/b.cut" | head -n 4)"

head -c 300 "$tmp/a.txt" >"$tmp/cut.txt"
expect_failure "a file cut short" "--seed 1 --load $tmp/cut.txt" "--load" "Line " "agents read"
expect_failure "a missing file" "--seed 1 --load $tmp/none.txt" "--load" "none.txt"
expect_failure "a missing folder" "--seed 1 --save $tmp/no/such/a.txt" "--save" "no/such/a.txt"
expect_failure "no file name" "--seed 1 --save" "--save" "needs a file name"
echo "ok"
