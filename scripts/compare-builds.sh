#!/usr/bin/env bash
# Two builds of swarm-batch against each other: for every rule 0-22 and every
# space 0-5 (plus a few shapes, trails and stereo), the same script with a fixed
# seed must write byte-identical --dump and --image files with both, and the
# second must write the same --dump again without --image, when it draws nothing. Used when
# code moves without meaning to change a result or a pixel.
#
# usage: scripts/compare-builds.sh BATCH_A BATCH_B [STEPS] [AGENTS] [JOBS]
#   STEPS defaults to 300, AGENTS to 700, JOBS (parallel cases) to 2.
set -euo pipefail

a=${1:?usage: compare-builds.sh BATCH_A BATCH_B [STEPS] [AGENTS] [JOBS]}
b=${2:?usage: compare-builds.sh BATCH_A BATCH_B [STEPS] [AGENTS] [JOBS]}
steps=${3:-300}
agents=${4:-700}
jobs=${5:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

run_case() {
  local label=$1
  shift
  local out="$work/${label// /_}"
  local ops=(--seed 4242 --world 1920x1080 --control TrackBarPopulation="$agents" "$@" --control ButtonReset
             --steps "$steps")
  "$a" "${ops[@]}" --dump "$out.a.txt" --image "$out.a.bmp"
  "$b" "${ops[@]}" --dump "$out.b.txt" --image "$out.b.bmp"
  "$b" "${ops[@]}" --dump "$out.blind.txt"
  if cmp -s "$out.a.txt" "$out.b.txt" && cmp -s "$out.a.bmp" "$out.b.bmp" && cmp -s "$out.a.txt" "$out.blind.txt"; then
    echo "$label: same"
  else
    echo "$label: DIFFERENT"
    return 1
  fi
}

cases=()
for rule in $(seq 0 22); do
  for space in 0 1 2 3 4 5; do
    cases+=("rule $rule space $space|--control RadioGroupRules=$rule --control RadioGroupSpace=$space")
  done
done
cases+=(
  "triangle pen 2|--control RadioGroupAgentViz=1 --control RadioGroupPenWidth=1"
  "square pen 4 trails|--control RadioGroupRules=8 --control RadioGroupAgentViz=2 --control RadioGroupPenWidth=3 --control RadioGroupTrail=1"
  "stereo rule 12|--control RadioGroupRules=12 --control RadioGroupColor=11 --control RadioGroupSpace=2"
  "orbits trails|--control RadioGroupRules=21 --control RadioGroupTrail=1"
)

failed=0
running=0
for c in "${cases[@]}"; do
  label=${c%%|*}
  read -r -a ops <<<"${c#*|}"
  run_case "$label" "${ops[@]}" >>"$work/log" 2>&1 &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
sort -V "$work/log"
if [ "$failed" -ne 0 ] || grep -qv ': same$' "$work/log"; then
  echo "compare-builds: the two builds differ ($steps steps, $agents agents)"
  exit 1
fi
echo "compare-builds: all ${#cases[@]} cases identical ($steps steps, $agents agents)"
