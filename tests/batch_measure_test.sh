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

header="step,polarization,milling,nearest_mean,nearest_min,groups,largest_group_share,speed_mean,speed_spread,sight_groups,sight_largest_share,neighbours_mean,local_alignment,rule,space,population"

# The table without its "#" comment lines.
table() { grep -v '^#' "$1"; }

# Every row has the header's 16 fields, and the numbers of each measure are numbers.
check_csv() {
  local file="$1" rows="$2"
  [ "$(table "$file" | sed -n 1p)" = "$header" ] || fail "$file: header is $(table "$file" | sed -n 1p)"
  [ "$(($(table "$file" | wc -l) - 1))" -eq "$rows" ] || fail "$file: $(($(table "$file" | wc -l) - 1)) rows, wanted $rows"
  table "$file" | awk -F, 'NR > 1 && (NF != 16 || $2 < 0 || $2 > 1 || $3 < 0 || $3 > 1 || $6 < 1 || $10 < 1 ||
    $11 <= 0 || $11 > 1 || $12 < 0 || ($13 != "nan" && ($13 < -1 || $13 > 1))) { bad = 1 } END { exit bad }' ||
    fail "$file: a row out of shape: $(table "$file" | awk -F, 'NF != 16' | head -n 2)"
}

# Measuring changes nothing, in each kind of space, flat and with depth.
for args in "--set SpaceMode=1" "--set SpaceMode=0 --set Stereo3D=1" "--set SpaceMode=3" "--set SpaceMode=1 --set Stereo3D=1"; do
  "$batch" --seed 3 $args --control TrackBarPopulation=200 --steps 30 --dump "$tmp/plain.dump"
  "$batch" --seed 3 $args --control TrackBarPopulation=200 --measure "$tmp/m.csv" --every 7 --steps 30 \
    --dump "$tmp/measured.dump"
  cmp -s "$tmp/plain.dump" "$tmp/measured.dump" || fail "measuring changed the run ($args)"
  check_csv "$tmp/m.csv" 5  # the state before the first step, then steps 7, 14, 21, 28
done
[ ! -e "$tmp/m.csv.partial" ] || fail "the partial file stayed after the run"

# The step column follows the steps, from the state before the first; rule, space and population are those in force.
"$batch" --seed 1 --control RadioGroupRules=2 --control TrackBarPopulation=120 --measure "$tmp/a.csv" --every 25 \
  --steps 100 --control RadioGroupRules=0 --steps 50
check_csv "$tmp/a.csv" 7
[ "$(table "$tmp/a.csv" | cut -d, -f1 | tail -n +2 | tr '\n' ' ')" = "0 25 50 75 100 125 150 " ] || fail "steps: $(table "$tmp/a.csv" | cut -d, -f1 | tr '\n' ' ')"
[ "$(table "$tmp/a.csv" | cut -d, -f14-16 | sed -n '2p;8p' | tr '\n' ' ')" = "2,1,120 0,1,120 " ] || fail "rule, space, population: $(table "$tmp/a.csv" | cut -d, -f14-16 | tr '\n' ' ')"
# The comments say what made the file: the program, the command, the seed, the world,
# the steps and the values that differ from a plain start (those the script set).
for said in "# program: swarm-batch " "# command: swarm-batch --seed 1 --control RadioGroupRules=2 --control TrackBarPopulation=120" \
  "# seed: 1" "# world: 900x900" "# steps: 150" "# control TrackBarPopulation: 120 (default 300)" \
  "# setting Population: 120 (default 300)" "# group distance: the sight radius" "# column sight_groups: "; do
  grep -qF -- "$said" "$tmp/a.csv" || fail "no \"$said\" in the comments: $(grep '^#' "$tmp/a.csv")"
done
# The group distance links groups on its own: the same run with the sight radius given
# as the distance measures the same, a longer one fewer groups.
"$batch" --seed 1 --group-distance 200 --control TrackBarPopulation=120 --measure "$tmp/d200.csv" --every 25 --steps 50
"$batch" --seed 1 --control TrackBarPopulation=120 --measure "$tmp/d.csv" --every 25 --steps 50
cmp -s <(table "$tmp/d.csv") <(table "$tmp/d200.csv") || fail "--group-distance of the sight radius changed the measures"
"$batch" --seed 1 --group-distance 10 --control TrackBarPopulation=120 --measure "$tmp/d10.csv" --every 25 --steps 50
[ "$(table "$tmp/d10.csv" | cut -d, -f6 | sed -n 4p)" -gt "$(table "$tmp/d.csv" | cut -d, -f6 | sed -n 4p)" ] ||
  fail "a shorter group distance did not give more groups"
cmp -s <(table "$tmp/d10.csv" | cut -d, -f1-5,7-) <(table "$tmp/d.csv" | cut -d, -f1-5,7-) &&
  fail "largest_group_share did not follow the group distance"
cmp -s <(table "$tmp/d10.csv" | cut -d, -f10-) <(table "$tmp/d.csv" | cut -d, -f10-) ||
  fail "the sight measures moved with the group distance"

# The measure options hold for the whole run wherever they stand; standard output gets the same rows.
"$batch" --seed 1 --control RadioGroupRules=2 --control TrackBarPopulation=120 \
  --steps 100 --control RadioGroupRules=0 --steps 50 --every 25 --measure - >"$tmp/out.csv"
cmp -s <(table "$tmp/a.csv") <(table "$tmp/out.csv") || fail "standard output differs from the file"

# Stopped by SIGTERM: the step under way ends and the file is put in place.
echo "older" >"$tmp/s.csv"
"$batch" --seed 1 --control TrackBarPopulation=300 --measure "$tmp/s.csv" --steps 100000000 &
pid=$!
for _ in $(seq 600); do
  [ -f "$tmp/s.csv.partial" ] && [ "$(table "$tmp/s.csv.partial" | wc -l)" -ge 4 ] && break
  sleep 0.1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 143 ] || fail "SIGTERM: exit status $status"
[ ! -e "$tmp/s.csv.partial" ] || fail "SIGTERM: the partial file stayed"
check_csv "$tmp/s.csv" "$(($(table "$tmp/s.csv" | wc -l) - 1))"

# Killed outright: the older file is untouched and the partial one holds whole rows.
"$batch" --seed 1 --control TrackBarPopulation=300 --measure "$tmp/s.csv" --steps 100000000 &
pid=$!
cp "$tmp/s.csv" "$tmp/s.before"
for _ in $(seq 600); do
  [ -f "$tmp/s.csv.partial" ] && [ "$(table "$tmp/s.csv.partial" | wc -l)" -ge 4 ] && break
  sleep 0.1
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
cmp -s "$tmp/s.csv" "$tmp/s.before" || fail "kill -9 changed the older file"
[ "$(tail -c 1 "$tmp/s.csv.partial" | od -An -c | tr -d ' ')" = '\n' ] || fail "kill -9: the partial file ends inside a row"
check_csv "$tmp/s.csv.partial" "$(($(table "$tmp/s.csv.partial" | wc -l) - 1))"

# A device is written straight through; a folder is refused by name.
"$batch" --seed 1 --steps 3 --measure /dev/null || fail "--measure /dev/null failed"
grep -qF "$tmp: " <("$batch" --seed 1 --measure "$tmp" 2>&1 || true) || fail "a folder as the target was not refused"

# Bad arguments name the option.
for bad in "--measure" "--measure $tmp/no/such/m.csv" "--every 0" "--every x" "--every" "--measure - --measure -" \
  "--group-distance 0" "--group-distance x"; do
  if "$batch" --seed 1 $bad 2>"$tmp/err"; then fail "$bad: succeeded"; fi
  grep -qF -- "${bad%% *}" "$tmp/err" || fail "$bad: no option named in: $(cat "$tmp/err")"
done
grep -qF "no/such/m.csv.partial" <("$batch" --seed 1 --measure "$tmp/no/such/m.csv" 2>&1 || true) ||
  fail "a missing folder: the file is not named"
echo "ok"
