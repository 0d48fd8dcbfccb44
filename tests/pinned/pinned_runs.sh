#!/usr/bin/env bash
# Whole runs whose results are pinned: each line of the table names a rule, a
# space, a seed, a population and a number of steps, and the SHA-256 of the
# --dump that run writes, then any further global options of the run (a larger
# world and capacity for a large flock), which come before the script. Any change of results fails here, not only a
# disagreement between the fast and the reference paths.
#
# usage: pinned_runs.sh SWARM_BATCH TABLE          check every line
#        pinned_runs.sh SWARM_BATCH TABLE --write  rewrite the hashes (after a deliberate change)
# With PINNED_HASH_CHAINS set to a folder, each run also writes its --hash-chain there, as
# N.txt for the table's N-th run, for comparing runs step by step elsewhere.
set -euo pipefail

batch=${1:?usage: pinned_runs.sh SWARM_BATCH TABLE [--write]}
table=${2:?usage: pinned_runs.sh SWARM_BATCH TABLE [--write]}
mode=${3:-check}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

failed=0
out="$work/table"
run=0
while read -r rule space seed population steps hash extra; do
  if [ -z "$rule" ] || [ "${rule:0:1}" = "#" ]; then
    printf '%s\n' "$rule${space:+ $space}${seed:+ $seed}${population:+ $population}${steps:+ $steps}${hash:+ $hash}${extra:+ $extra}" >>"$out"
    continue
  fi
  run=$((run + 1))
  read -r -a globals <<<"${extra:---world 900x900}"
  chain=()
  [ -z "${PINNED_HASH_CHAINS:-}" ] || chain=(--hash-chain "$PINNED_HASH_CHAINS/$run.txt")
  "$batch" --seed "$seed" "${globals[@]}" --control TrackBarPopulation="$population" \
    --control RadioGroupRules="$rule" --control RadioGroupSpace="$space" --control ButtonReset \
    --steps "$steps" --dump "$work/dump.txt" "${chain[@]}"
  got=$(sha256sum "$work/dump.txt" | cut -d' ' -f1)
  printf '%s %s %s %s %s %s%s\n' "$rule" "$space" "$seed" "$population" "$steps" "$got" "${extra:+ $extra}" >>"$out"
  if [ "$mode" != "--write" ] && [ "$got" != "$hash" ]; then
    echo "rule $rule space $space seed $seed population $population steps $steps: dump hash $got, pinned $hash"
    failed=1
  fi
done <"$table"
if [ "$mode" = "--write" ]; then
  tmp=$(mktemp "$table.XXXXXX")
  cp "$out" "$tmp"
  mv "$tmp" "$table"
  echo "pinned_runs: hashes written to $table"
  exit 0
fi
[ "$failed" -eq 0 ] || { echo "pinned_runs: results changed"; exit 1; }
echo "pinned_runs: every pinned run gives its pinned dump"
