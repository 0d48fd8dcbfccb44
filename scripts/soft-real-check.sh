#!/usr/bin/env bash
# swarm-batch on the software extended real against swarm-batch on the x87 hardware:
# the pinned whole runs, and every rule in every space, must give byte-identical dumps.
#
# usage: scripts/soft-real-check.sh HARDWARE_BATCH SOFTWARE_BATCH [STEPS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
hard=${1:?usage: soft-real-check.sh HARDWARE_BATCH SOFTWARE_BATCH [STEPS] [JOBS]}
soft=${2:?usage: soft-real-check.sh HARDWARE_BATCH SOFTWARE_BATCH [STEPS] [JOBS]}
steps=${3:-150}
jobs=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
bash tests/pinned/pinned_runs.sh "$soft" tests/pinned/pinned_runs.txt && echo "soft-real-check: pinned runs: same hashes" || failed=1
one() {
  local rule=$1 space=$2
  local args=(--seed 4242 --world 1920x1080 --control TrackBarPopulation=700 --control RadioGroupRules="$rule"
              --control RadioGroupSpace="$space" --control ButtonReset --steps "$steps")
  "$hard" "${args[@]}" --dump "$work/$rule-$space.hard.txt" 2>/dev/null
  "$soft" "${args[@]}" --dump "$work/$rule-$space.soft.txt" 2>/dev/null
  if ! cmp -s "$work/$rule-$space.hard.txt" "$work/$rule-$space.soft.txt"; then
    echo "soft-real-check: rule $rule space $space: DIFFERENT"
    return 1
  fi
}
export -f one
export hard soft work steps
if for r in $(seq 0 22); do for s in $(seq 0 5); do echo "$r $s"; done; done |
  xargs -P "$jobs" -L1 bash -c 'one "$0" "$1"'; then
  echo "soft-real-check: every rule in every space ($steps steps): same dumps"
else
  failed=1
fi
exit $failed
