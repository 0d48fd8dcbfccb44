#!/usr/bin/env bash
# Kills swarm-batch with SIGKILL in the middle of its saves, many times over, and
# checks what a kill may leave: the file being replaced must always be whole (the old
# one or the new one, never a mix), and the hidden temporaries killed saves leave
# behind must be gone after the next save of the same target.
#
# Two trials, each TRIALS kills (default 30) at random delays:
#   session  `--save-session old.json` of a large world (its picture makes the file
#            big, so the save takes long enough to be hit); the old file has other
#            contents, so a kill that lands after the rename is told apart;
#   frames   `--record DIR` frames into a folder holding a whole older sequence.
# Half of the kills wait for a save's temporary to appear (the session's after a
# random part of its lifetime, a frame's at once after a random part of the run), so
# they land inside a write; the others land anywhere in the run.
# Then one more save of the same target runs to its end, and the script counts the
# temporaries left before and after it. The status is 1 when a file was damaged or a
# temporary outlived that last save.
#
#   usage: scripts/kill-trials.sh [TRIALS] [session|frames ...]
#   BATCH=path/to/swarm-batch (default build/swarm-batch), KEEP=1 keeps the work folder.
set -euo pipefail

trials="${1:-30}"
shift || true
kinds=("$@")
[ "${#kinds[@]}" -gt 0 ] || kinds=(session frames)
root="$(cd "$(dirname "$0")/.." && pwd)"
batch="${BATCH:-$root/build/swarm-batch}"
[ -x "$batch" ] || { echo "kill-trials: $batch is missing (make build first)"; exit 2; }
export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d "${TMPDIR:-/tmp}/kill-trials.XXXXXX")"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
status=0

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# A random delay in seconds below max_ms milliseconds, as sleep takes it.
random_delay() {
  local ms=$((RANDOM * 32768 + RANDOM))
  ms=$((ms % ($1 > 0 ? $1 : 1)))
  printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

# Waits until a file matching the glob pattern in $1 exists or the process $2 ends.
# Polled without a pause (builtins only): a save's temporary may live only a few
# milliseconds, less than starting a sleep takes.
wait_for() {
  local pattern=$1 pid=$2
  while kill -0 "$pid" 2>/dev/null; do
    compgen -G "$pattern" >/dev/null && return 0
  done
  return 1
}

# Runs "$@" in the background and kills it: in odd trials after a random part of
# $4 ms; in even ones after a random part of $3 ms, then as soon as a file matching
# pattern $2 exists (a save under way), then after a random part of $5 ms more. Prints
# "killed inside" (a temporary existed at the kill), "killed" or "finished".
kill_one() {
  local k=$1 pattern=$2 before_ms=$3 total_ms=$4 after_ms=$5
  shift 5
  "$@" >/dev/null 2>&1 &
  local pid=$!
  if ((k % 2 == 0)); then
    sleep "$(random_delay "$before_ms")"
    wait_for "$pattern" "$pid" || true
    ((after_ms <= 1)) || sleep "$(random_delay "$after_ms")"
  else
    sleep "$(random_delay "$total_ms")"
  fi
  local inside=""
  # shellcheck disable=SC2086
  compgen -G "$pattern" >/dev/null && inside=" inside"
  if kill -9 "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null || true
    echo "killed$inside"
  else
    wait "$pid" 2>/dev/null || true
    echo finished
  fi
}

count() { { compgen -G "$1" || true; } | wc -l; }

# Milliseconds a file matching pattern $1 lives while "${@:2}" runs: from its
# appearance until it is renamed away.
temporary_lifetime() {
  local pattern=$1
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  wait_for "$pattern" "$pid" || true
  local t0
  t0=$(now_ms)
  while compgen -G "$pattern" >/dev/null; do :; done
  echo $(($(now_ms) - t0))
  wait "$pid" || true
}

session_trial() {
  local dir="$work/session"
  mkdir -p "$dir"
  local target="$dir/old.json"
  local run=("$batch" --seed 7 --world 4096x4096 --control TrackBarPopulation=700 --steps 2 --save-session "$target")
  # The old file: another seed, so a whole new file is told from the old one.
  "$batch" --seed 8 --world 4096x4096 --control TrackBarPopulation=700 --steps 2 --save-session "$target"
  local old new
  old="$(sha256sum <"$target")"
  local t0 t1
  t0=$(now_ms)
  "${run[@]}" >/dev/null
  t1=$(now_ms)
  new="$(sha256sum <"$target")"
  "$batch" --seed 8 --world 4096x4096 --control TrackBarPopulation=700 --steps 2 --save-session "$target"
  local total_ms=$((t1 - t0)) save_ms
  save_ms=$(temporary_lifetime "$dir/.old.json.??????" "${run[@]}")
  "$batch" --seed 8 --world 4096x4096 --control TrackBarPopulation=700 --steps 2 --save-session "$target"
  ((save_ms > 0)) || save_ms=1
  echo "session: a whole run takes ${total_ms} ms, its temporary lives about ${save_ms} ms;" \
    "the file is $(stat -c %s "$target") bytes"
  local killed=0 inside=0 finished=0 kept_old=0 got_new=0 damaged=0 temps_seen=0
  for ((k = 0; k < trials; k++)); do
    local what
    what=$(kill_one "$k" "$dir/.old.json.??????" 1 "$total_ms" "$save_ms" "${run[@]}")
    case "$what" in
      killed*) killed=$((killed + 1)) ;;
      *) finished=$((finished + 1)) ;;
    esac
    [ "$what" != "killed inside" ] || inside=$((inside + 1))
    local now
    now="$(sha256sum <"$target")"
    if [ "$now" = "$old" ]; then
      kept_old=$((kept_old + 1))
    elif [ "$now" = "$new" ]; then
      got_new=$((got_new + 1))
      # Back to the old contents for the next kill.
      "$batch" --seed 8 --world 4096x4096 --control TrackBarPopulation=700 --steps 2 --save-session "$target"
    else
      damaged=$((damaged + 1))
    fi
    local t
    t=$(count "$dir/.old.json.??????")
    if ((t > temps_seen)); then temps_seen=$t; fi
  done
  local before after
  before=$(count "$dir/.old.json.??????")
  "${run[@]}" >/dev/null
  after=$(count "$dir/.old.json.??????")
  local last_ok=no
  [ "$(sha256sum <"$target")" = "$new" ] && last_ok=yes
  echo "session: $trials trials, $killed killed ($inside while a temporary existed, $finished finished first):" \
    "old file kept $kept_old, new file whole $got_new, damaged $damaged; stale temporaries at most $temps_seen" \
    "after a kill, $before before the last save, $after after it; last save whole: $last_ok"
  [ "$damaged" -eq 0 ] && [ "$after" -eq 0 ] && [ "$last_ok" = yes ] || status=1
}

# A PNG is whole when it ends with its IEND chunk.
png_whole() { [ "$(tail -c 8 "$1" | head -c 4)" = IEND ]; }

frames_trial() {
  local dir="$work/frames"
  local steps=20
  # Each trial kills a run of more frames than the last save writes, so temporaries of
  # frames beyond its end are not just overwritten by the same names.
  local run=("$batch" --seed 3 --world 1024x1024 --control TrackBarPopulation=700 --record "$dir" --steps "$((steps * 2))")
  local last=("$batch" --seed 3 --world 1024x1024 --control TrackBarPopulation=700 --record "$dir" --steps "$steps")
  local t0 t1
  t0=$(now_ms)
  "${run[@]}" >/dev/null
  t1=$(now_ms)
  local total_ms=$((t1 - t0))
  echo "frames: a whole run of $((steps * 2)) frames takes ${total_ms} ms"
  local killed=0 inside=0 finished=0 damaged=0 temps_seen=0
  for ((k = 0; k < trials; k++)); do
    local what
    what=$(kill_one "$k" "$dir/.frame-*.png.??????" "$total_ms" "$total_ms" 1 "${run[@]}")
    case "$what" in
      killed*) killed=$((killed + 1)) ;;
      *) finished=$((finished + 1)) ;;
    esac
    [ "$what" != "killed inside" ] || inside=$((inside + 1))
    for f in "$dir"/frame-*.png; do
      [ -e "$f" ] || continue
      png_whole "$f" || { damaged=$((damaged + 1)); echo "frames: $f is not a whole PNG"; }
    done
    local t
    t=$(count "$dir/.frame-*.png.??????")
    if ((t > temps_seen)); then temps_seen=$t; fi
  done
  local before after
  before=$(count "$dir/.frame-*.png.??????")
  "${last[@]}" >/dev/null
  after=$(count "$dir/.frame-*.png.??????")
  local frames
  frames=$(count "$dir/frame-*.png")
  echo "frames: $trials trials, $killed killed ($inside while a temporary existed, $finished finished first):" \
    "damaged frames $damaged; stale temporaries at most $temps_seen after a kill, $before before the last" \
    "recording, $after after it; frames after it $frames (want $steps)"
  [ "$damaged" -eq 0 ] && [ "$after" -eq 0 ] && [ "$frames" -eq "$steps" ] || status=1
}

for kind in "${kinds[@]}"; do
  case "$kind" in
    session) session_trial ;;
    frames) frames_trial ;;
    *) echo "kill-trials: no trial named $kind (session, frames)"; exit 2 ;;
  esac
done
exit "$status"
