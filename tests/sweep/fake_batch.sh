#!/usr/bin/env bash
# Stands in for swarm-batch in the sweep tests: reads the same arguments and writes a
# measures CSV whose numbers follow from the seed and the values set, so that every
# run's rows are known. The environment steers the faults:
#   FAKE_BATCH_LOG=FILE         append "seed ARGS..." for each run (not for the sweep's
#                               tries of 0 steps)
#   FAKE_BATCH_FAIL_SEED=S      a run with seed S fails with a message, like a bad option
#   FAKE_BATCH_CUT_SEED=S       a run with seed S ends well but its last line is cut off
#   FAKE_BATCH_STOP_SEED=S      a run with seed S leaves a cut-off file, stops its parent
#                               (the sweep) with SIGTERM and waits to be ended
#   FAKE_BATCH_HANG_DIR=DIR     every run leaves a cut-off file, writes its pid to DIR/PID
#                               and waits to be ended, as a long run would
set -u
[ "${1:-}" = --version ] && { echo "swarm-batch stand-in ${FAKE_BATCH_VERSION:-1}"; exit 0; }
seed="" steps="" every="" measure="" sum=0 rule=2 population=300
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed="$2"; shift 2 ;;
    --world|--group-distance) shift 2 ;;
    --control|--set)
      name="${2%%=*}" value="${2#*=}"
      case "$value" in ''|*[!0-9-]*) echo "swarm-batch: $1: $name needs a whole number" >&2; exit 2 ;; esac
      sum=$((sum + value))
      [ "$name" = RadioGroupRules ] && rule="$value"
      [ "$name" = TrackBarPopulation ] && population="$value"
      shift 2 ;;
    --steps) steps="$2"; shift 2 ;;
    --measure) measure="$2"; shift 2 ;;
    --every) every="$2"; shift 2 ;;
    *) echo "swarm-batch: $1: unknown option (see --help)" >&2; exit 2 ;;
  esac
done
[ -n "${FAKE_BATCH_LOG:-}" ] && [ "$steps" != 0 ] && echo "$seed ${args[*]}" >> "$FAKE_BATCH_LOG"
if [ "$steps" = 0 ]; then  # the sweep trying its plan: the columns only
  echo "step,polarization,milling,rule,space,population" > "$measure"
  exit 0
fi
if [ "$seed" = "${FAKE_BATCH_FAIL_SEED:-none}" ]; then
  echo "swarm-batch: --control: no control named TrackBarNowhere" >&2
  exit 2
fi
if [ "$seed" = "${FAKE_BATCH_CUT_SEED:-none}" ]; then
  printf 'step,polarization,milling,rule,space,population\n10,0.5' > "$measure"
  exit 0
fi
if [ -n "${FAKE_BATCH_HANG_DIR:-}" ]; then
  printf 'step,polarization,milling,rule,space,population\n10,0.5' > "$measure"
  : > "$FAKE_BATCH_HANG_DIR/$$"
  exec sleep 60
fi
if [ "$seed" = "${FAKE_BATCH_STOP_SEED:-none}" ]; then
  printf 'step,polarization,milling,rule,space,population\n10,0.5' > "$measure"
  kill -TERM "$PPID"
  exec sleep 60
fi
{
  echo "# command: swarm-batch ${args[*]}"
  echo "step,polarization,milling,rule,space,population"
  for ((s = every; s <= steps; s += every)); do
    echo "$s,0.$(( (seed * 37 + sum * 11 + s) % 1000 )),$((seed + s)),$rule,0,$population"
  done
} > "$measure"
