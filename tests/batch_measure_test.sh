#!/usr/bin/env bash
# swarm-batch --measure: measuring changes no result, one row comes every N steps,
# standard output gets the same rows, a stopped run leaves whole rows and never a
# damaged older file, and bad arguments stop the run naming the option.
#   usage: tests/batch_measure_test.sh PATH/TO/swarm-batch
set -euo pipefail

batch="$1"
tmp="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

header="step,polarization,milling,nearest_mean,nearest_min,groups,largest_group_share,speed_mean,speed_spread,rule,space,population"

# Every row has the header's 12 fields, and the numbers of each measure are numbers.
check_csv() {
  local file="$1" rows="$2"
  [ "$(head -n 1 "$file")" = "$header" ] || fail "$file: header is $(head -n 1 "$file")"
  [ "$(($(wc -l <"$file") - 1))" -eq "$rows" ] || fail "$file: $(($(wc -l <"$file") - 1)) rows, wanted $rows"
  awk -F, 'NR > 1 && (NF != 12 || $2 < 0 || $2 > 1 || $3 < 0 || $3 > 1 || $6 < 1) { bad = 1 } END { exit bad }' \
    "$file" || fail "$file: a row out of shape: $(awk -F, 'NF != 12' "$file" | head -n 2)"
}

# Measuring changes nothing, in each kind of space, flat and with depth.
for args in "--set SpaceMode=1" "--set SpaceMode=0 --set Stereo3D=1" "--set SpaceMode=3" "--set SpaceMode=1 --set Stereo3D=1"; do
  "$batch" --seed 3 $args --control TrackBarPopulation=200 --steps 30 --dump "$tmp/plain.dump"
  "$batch" --seed 3 $args --control TrackBarPopulation=200 --measure "$tmp/m.csv" --every 7 --steps 30 \
    --dump "$tmp/measured.dump"
  cmp -s "$tmp/plain.dump" "$tmp/measured.dump" || fail "measuring changed the run ($args)"
  check_csv "$tmp/m.csv" 4
done
[ ! -e "$tmp/m.csv.partial" ] || fail "the partial file stayed after the run"

# The step column follows the steps; rule, space and population are those in force.
"$batch" --seed 1 --control RadioGroupRules=2 --control TrackBarPopulation=120 --measure "$tmp/a.csv" --every 25 \
  --steps 100 --control RadioGroupRules=0 --steps 50
check_csv "$tmp/a.csv" 6
[ "$(cut -d, -f1 "$tmp/a.csv" | tail -n +2 | tr '\n' ' ')" = "25 50 75 100 125 150 " ] || fail "steps: $(cut -d, -f1 "$tmp/a.csv" | tr '\n' ' ')"
[ "$(cut -d, -f10-12 "$tmp/a.csv" | sed -n '2p;7p' | tr '\n' ' ')" = "2,1,120 0,1,120 " ] || fail "rule, space, population: $(cut -d, -f10-12 "$tmp/a.csv" | tr '\n' ' ')"

# The measure options hold for the whole run wherever they stand; standard output gets the same rows.
"$batch" --seed 1 --control RadioGroupRules=2 --control TrackBarPopulation=120 \
  --steps 100 --control RadioGroupRules=0 --steps 50 --every 25 --measure - >"$tmp/out.csv"
cmp -s "$tmp/a.csv" "$tmp/out.csv" || fail "standard output differs from the file"

# Stopped by SIGTERM: the step under way ends and the file is put in place.
echo "older" >"$tmp/s.csv"
"$batch" --seed 1 --control TrackBarPopulation=300 --measure "$tmp/s.csv" --steps 100000000 &
pid=$!
for _ in $(seq 600); do
  [ -f "$tmp/s.csv.partial" ] && [ "$(wc -l <"$tmp/s.csv.partial")" -ge 4 ] && break
  sleep 0.1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 143 ] || fail "SIGTERM: exit status $status"
[ ! -e "$tmp/s.csv.partial" ] || fail "SIGTERM: the partial file stayed"
check_csv "$tmp/s.csv" "$(($(wc -l <"$tmp/s.csv") - 1))"

# Killed outright: the older file is untouched and the partial one holds whole rows.
"$batch" --seed 1 --control TrackBarPopulation=300 --measure "$tmp/s.csv" --steps 100000000 &
pid=$!
cp "$tmp/s.csv" "$tmp/s.before"
for _ in $(seq 600); do
  [ -f "$tmp/s.csv.partial" ] && [ "$(wc -l <"$tmp/s.csv.partial")" -ge 4 ] && break
  sleep 0.1
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
cmp -s "$tmp/s.csv" "$tmp/s.before" || fail "kill -9 changed the older file"
[ "$(tail -c 1 "$tmp/s.csv.partial" | od -An -c | tr -d ' ')" = '\n' ] || fail "kill -9: the partial file ends inside a row"
check_csv "$tmp/s.csv.partial" "$(($(wc -l <"$tmp/s.csv.partial") - 1))"

# A device is written straight through; a folder is refused by name.
"$batch" --seed 1 --steps 3 --measure /dev/null || fail "--measure /dev/null failed"
grep -qF "$tmp: " <("$batch" --seed 1 --measure "$tmp" 2>&1 || true) || fail "a folder as the target was not refused"

# Bad arguments name the option.
for bad in "--measure" "--measure $tmp/no/such/m.csv" "--every 0" "--every x" "--every" "--measure - --measure -"; do
  if "$batch" --seed 1 $bad 2>"$tmp/err"; then fail "$bad: succeeded"; fi
  grep -qF -- "${bad%% *}" "$tmp/err" || fail "$bad: no option named in: $(cat "$tmp/err")"
done
grep -qF "no/such/m.csv.partial" <("$batch" --seed 1 --measure "$tmp/no/such/m.csv" 2>&1 || true) ||
  fail "a missing folder: the file is not named"
echo "ok"
