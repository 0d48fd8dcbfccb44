#!/usr/bin/env bash
# swarm-batch --hash-chain: the same run gives the same chain; one agent's coordinate
# moved by one unit in the last place at a step changes that step's hash and every later
# one, even where the dumps of the two runs come out the same.
#   usage: tests/batch_hash_chain_test.sh PATH/TO/swarm-batch
set -euo pipefail

batch="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start=(--seed 11 --world 400x400 --control TrackBarPopulation=60 --control RadioGroupRules=2 --control ButtonReset)
"$batch" "${start[@]}" --steps 12 --save-session "$tmp/at12.json"

# The same session continued twice: the same chain, a line for the start and each step.
for run in a b; do
  "$batch" --seed 11 --world 400x400 --load-session "$tmp/at12.json" --steps 30 --hash-chain "$tmp/$run.txt" \
    --dump "$tmp/$run.dump"
done
cmp -s "$tmp/a.txt" "$tmp/b.txt" || fail "the same run gave two chains"
[ "$(wc -l <"$tmp/a.txt")" -eq 31 ] || fail "not a line per step: $(wc -l <"$tmp/a.txt")"
grep -Evq '^[0-9]+ [0-9a-f]{64}$' "$tmp/a.txt" && fail "a line not STEP HASH: $(grep -Ev '^[0-9]+ [0-9a-f]{64}$' "$tmp/a.txt" | head -1)"

# Agent 5's X one unit in the last place up: the significand's last bit of its 20 hex digits.
python3 - "$tmp/at12.json" "$tmp/nudged.json" <<'PY'
import json, sys
session = json.load(open(sys.argv[1]))
agent = session["world"]["agents"][5]
bits = int(agent["X"], 16)
agent["X"] = "%020x" % (bits + 1)
json.dump(session, open(sys.argv[2], "w"), indent=1)
PY
"$batch" --seed 11 --world 400x400 --load-session "$tmp/nudged.json" --steps 30 --hash-chain "$tmp/n.txt" \
  --dump "$tmp/n.dump"
[ "$(wc -l <"$tmp/n.txt")" -eq 31 ] || fail "the nudged run's chain is not a line per step"
same=$(paste -d' ' "$tmp/a.txt" "$tmp/n.txt" | awk '$2 == $4' | wc -l)
[ "$same" -eq 0 ] || fail "$same steps hash the same after one unit in the last place moved"

# Every N steps and after the last.
"$batch" --seed 11 --world 400x400 --load-session "$tmp/at12.json" --steps 30 --hash-chain "$tmp/e.txt" --every 7
[ "$(cut -d' ' -f1 "$tmp/e.txt" | tr '\n' ' ')" = "0 7 14 21 28 30 " ] || fail "--every 7: $(cat "$tmp/e.txt")"
grep -Fxq "$(sed -n 31p "$tmp/a.txt")" "$tmp/e.txt" || fail "--every changed the chain's last hash"
echo "batch_hash_chain: ok ($(cmp -s "$tmp/a.dump" "$tmp/n.dump" && echo "the dumps alone missed the nudge" || echo "the dumps differ too"))"
