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

# --load-partial does what the window does with such a file: keeps what was read, says
# why on stderr and goes on. Each case: the file, then words its message must hold.
partial_cases=(
  "$tmp/cut.txt|read only in part|10 agents read"
  "$tmp/none.txt|could not be read|none.txt"
)
for case in "${partial_cases[@]}"; do
  IFS='|' read -r file want1 want2 <<<"$case"
  "$batch" --seed 2 --set SpaceMode=2 --load-partial "$file" --save-session "$tmp/partial.json" \
    --dump "$tmp/p.dump" 2>"$tmp/err" || fail "--load-partial $file: $(cat "$tmp/err")"
  for word in "--load-partial" "$want1" "$want2"; do
    grep -qF -- "$word" "$tmp/err" || fail "--load-partial $file: no \"$word\" in: $(cat "$tmp/err")"
  done
  [ -s "$tmp/p.dump" ] || fail "--load-partial $file: the script did not go on"
done
# The agents read are the file's: the first 10 as a load of the whole file gives them.
"$batch" --seed 2 --set SpaceMode=2 --load-partial "$tmp/cut.txt" --dump "$tmp/p.dump" 2>/dev/null
"$batch" --seed 2 --set SpaceMode=2 --load "$tmp/a.txt" --dump "$tmp/full.dump"
cmp -s <(head -n 10 "$tmp/p.dump" | cut -d' ' -f1-3,5,6) <(head -n 10 "$tmp/full.dump" | cut -d' ' -f1-3,5,6) ||
  fail "--load-partial did not keep the agents read"
# A file that cannot be read loads nothing and the world takes its step, as after a cancelled dialog.
"$batch" --seed 2 --load-partial "$tmp/none.txt" --save-session "$tmp/none.json" 2>/dev/null
"$batch" --seed 2 --control ButtonOpenPopulation --save-session "$tmp/cancel.json"
cmp -s "$tmp/none.json" "$tmp/cancel.json" || fail "--load-partial of a missing file changed more than a step"
expect_failure "--load-partial with no file name" "--seed 1 --load-partial" "--load-partial" "needs a file name"
expect_failure "a missing folder" "--seed 1 --save $tmp/no/such/a.txt" "--save" "no/such/a.txt"
expect_failure "no file name" "--seed 1 --save" "--save" "needs a file name"
echo "ok"
