#!/usr/bin/env bash
# swarm-sweep on the real swarm-batch: the merged rows of a local sweep are the rows
# of the single swarm-batch runs they came from, whether each run is written by hand
# or pasted from --print-commands.
#   usage: tests/sweep/sweep_batch_test.sh PATH/TO/swarm-sweep PATH/TO/swarm-batch
set -euo pipefail

sweep="$1"
batch="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

plan=(--batch "$batch" --seeds 4,9 --rule 3 --population 60 --world 400x300
      --vary TrackBarRadius=30,90 --vary-set Independence=1,5 --steps 40 --every 10)

"$sweep" "${plan[@]}" --results "$tmp/swept" -j 2 2>"$tmp/err" || fail "sweep: $(cat "$tmp/err")"
merged="$tmp/swept/sweep.csv"
table() { grep -v '^#' "$1"; }
[ "$(table "$merged" | wc -l)" -eq $((1 + 8 * 5)) ] || fail "merged table has $(table "$merged" | wc -l) lines, wanted 41 (steps 0 to 40 by 10)"
table "$merged" | sed -n 1p | grep -q '^run,seed,TrackBarRadius,Independence,step,polarization,' ||
  fail "merged header: $(table "$merged" | sed -n 1p)"
# The comments say what made the table: both programs, the plan and its fixed parameters.
for said in "# program: swarm-sweep " "# runner: swarm-batch " "# world: 400x300" "# steps: 40" "# rule: 3" \
  "# population: 60" "# varied control TrackBarRadius: 30,90" "# command: swarm-sweep --seeds 4,9 --world 400x300" \
  "# column local_alignment: "; do
  grep -qF -- "$said" "$merged" || fail "no \"$said\" in the merged comments: $(grep '^#' "$merged")"
done

# Each run written out by hand: its rows are the merged rows of its seed and values.
for seed in 4 9; do
  for radius in 30 90; do
    for independence in 1 5; do
      own="$tmp/own-$seed-$radius-$independence.csv"
      "$batch" --seed "$seed" --world 400x300 --control TrackBarPopulation=60 --control RadioGroupRules=3 \
        --control TrackBarRadius="$radius" --set Independence="$independence" \
        --measure "$own" --every 10 --steps 40 || fail "swarm-batch seed $seed radius $radius"
      table "$merged" | awk -F, -v s="$seed" -v r="$radius" -v i="$independence" 'NR > 1 && $2 == s && $3 == r && $4 == i' |
        cut -d, -f5- >"$tmp/from-sweep.csv"
      table "$own" | tail -n +2 | cmp -s - "$tmp/from-sweep.csv" ||
        fail "seed $seed radius $radius independence $independence: the sweep's rows differ from the run's own"
    done
  done
done

# The printed commands, pasted into a shell, give the same run files, and merged, the same table.
"$sweep" "${plan[@]}" --results "$tmp/pasted" --print-commands >"$tmp/commands" || fail "--print-commands"
[ "$(wc -l <"$tmp/commands")" -eq 8 ] || fail "$(wc -l <"$tmp/commands") commands, wanted 8"
mkdir "$tmp/pasted"
while IFS= read -r line; do
  bash -c "$line" || fail "pasted command failed: $line"
done <"$tmp/commands"
# (Their comments name the file each one was written to, so the tables are compared.)
for f in "$tmp"/swept/run-*.csv; do
  cmp -s <(table "$f") <(table "$tmp/pasted/$(basename "$f")") ||
    fail "$(basename "$f") differs when run from the printed command"
done
# Run outside the sweep, they are no sweep's results: a merge finds no record of them.
if "$sweep" "${plan[@]}" --results "$tmp/pasted" --merge 2>"$tmp/err"; then fail "results without a record merged"; fi
grep -q "no sweep-runs.txt" "$tmp/err" || fail "merge: $(cat "$tmp/err")"
echo "sweep rows equal the single runs"
