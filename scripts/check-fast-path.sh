#!/usr/bin/env bash
# The fast paths (neighbour grid, shape stencils) against the reference paths
# (every pair scanned, every shape painted by QPainter): for every rule 0-22
# and every space 0-5 (and a few other shapes, pens, stereo and radii), swarm-batch with a fixed seed must write byte-identical
# --dump and --image files both ways, and the same --dump again from runs
# without --image, where nothing reads the picture and so nothing is drawn.
#
# usage: scripts/check-fast-path.sh SWARM_BATCH [STEPS] [AGENTS] [JOBS]
#   STEPS defaults to 2000, AGENTS to 700, JOBS (parallel runs) to 2. More agents
#   than 700 run in a world made for them (--max-agents AGENTS); the reference
#   scans every pair, so keep STEPS small there.
set -euo pipefail

batch=${1:?usage: check-fast-path.sh SWARM_BATCH [STEPS] [AGENTS] [JOBS]}
steps=${2:-2000}
agents=${3:-700}
jobs=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# One case: a label, then the panel operations after the population is set.
run_case() {
  local label=$1
  shift
  local out="$work/${label// /_}"
  local setup=(--seed 4242 --world 1920x1080)
  [ "$agents" -le 700 ] || setup+=(--max-agents "$agents")
  local ops=(--control TrackBarPopulation="$agents" "$@" --control ButtonReset --steps "$steps")
  "$batch" "${setup[@]}" "${ops[@]}" --dump "$out.fast.txt" --image "$out.fast.bmp"
  "$batch" "${setup[@]}" --brute-force "${ops[@]}" --dump "$out.ref.txt" --image "$out.ref.bmp"
  "$batch" "${setup[@]}" "${ops[@]}" --dump "$out.blind.txt"
  "$batch" "${setup[@]}" --brute-force "${ops[@]}" --dump "$out.refblind.txt"
  if cmp -s "$out.fast.txt" "$out.ref.txt" && cmp -s "$out.fast.bmp" "$out.ref.bmp" &&
    cmp -s "$out.fast.txt" "$out.blind.txt" && cmp -s "$out.fast.txt" "$out.refblind.txt"; then
    echo "$label: same"
  else
    echo "$label: DIFFERENT"
    return 1
  fi
}

# label|panel operations, one case a line.
cases=()
for rule in $(seq 0 22); do
  for space in 0 1 2 3 4 5; do
    cases+=("rule $rule space $space|--control RadioGroupRules=$rule --control RadioGroupSpace=$space")
  done
done
# Other shapes, pen widths, trails, stereo (depth moves and counts for the
# nearest neighbour) and other sight radii.
cases+=(
  "var triangle pen 2|--control RadioGroupAgentViz=1 --control RadioGroupPenWidth=1"
  "square pen 4 trails|--control RadioGroupRules=8 --control RadioGroupAgentViz=2 --control RadioGroupPenWidth=3 --control RadioGroupTrail=1"
  "line pen 3|--control RadioGroupRules=14 --control RadioGroupAgentViz=3 --control RadioGroupPenWidth=2"
  "stereo rule 2|--control RadioGroupColor=11"
  "stereo rule 8|--control RadioGroupRules=8 --control RadioGroupColor=11"
  "stereo rule 12|--control RadioGroupRules=12 --control RadioGroupColor=11 --control RadioGroupSpace=2"
  "radius 20 variance|--control TrackBarRadius=20 --control TrackBarVariance=100"
  "radius 800 rule 1|--control RadioGroupRules=1 --control TrackBarRadius=800"
  "big agents rule 9|--control RadioGroupRules=9 --control TrackBarSize=60"
)

# At most $jobs cases at once; each writes its verdict into the log.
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
  echo "check-fast-path: the fast and the reference paths differ ($steps steps, $agents agents)"
  exit 1
fi
echo "check-fast-path: all ${#cases[@]} cases identical ($steps steps, $agents agents)"
