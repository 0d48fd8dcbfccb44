#!/usr/bin/env bash
# swarm-batch under hostile arguments: each one is refused with a message naming the
# option, the value and what is allowed, and none runs away. Failed saves keep the
# old file, and the extreme values the runner accepts save and load back unchanged.
#   usage: tests/batch_hostile_test.sh PATH/TO/swarm-batch [PATH/TO/swarm-sweep]
set -euo pipefail

batch="$1"
sweep="${2:-}"
tmp="$(mktemp -d)"
trap 'umount "$tmp/full" 2>/dev/null || true; rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs swarm-batch expecting it to fail (not by the guard's timeout, which would be a
# runaway); its standard error must mention each of the further words.
expect_failure() {
  local what="$1" args="$2" status=0
  shift 2
  timeout 120 "$batch" $args 2>"$tmp/err" >/dev/null || status=$?
  [ "$status" -ne 0 ] || fail "$what: succeeded"
  [ "$status" -ne 124 ] || fail "$what: ran away"
  for word in "$@"; do
    grep -qF -- "$word" "$tmp/err" || fail "$what: no \"$word\" in: $(cat "$tmp/err")"
  done
}

# what | arguments | words the message must hold
while IFS='|' read -r what args words; do
  [ -n "$what" ] || continue
  read -r -a expected <<<"$words"
  expect_failure "$what" "$args" "${expected[@]}"
done <<'TABLE'
steps beyond int64|--seed 1 --steps 99999999999999999999|--steps 99999999999999999999 0..2147483647
steps one past int64|--seed 1 --steps 9223372036854775808|--steps 0..2147483647
steps past the bound|--seed 1 --steps 2147483648|--steps 0..2147483647
negative steps|--seed 1 --steps -1|--steps 0..2147483647
steps not a number|--seed 1 --steps 1e3|--steps 0..2147483647
population wrapping to 500|--seed 1 --control TrackBarPopulation=4294967796|--control TrackBarPopulation=4294967796 3..700
population wrapping to 3|--seed 1 --control TrackBarPopulation=1099511627776|--control 3..700
population below the bar|--seed 1 --control TrackBarPopulation=2|--control 3..700
rule wrapping to 5|--seed 1 --control RadioGroupRules=4294967301|--control RadioGroupRules=4294967301 0..22
no rule selected|--seed 1 --control RadioGroupRules=-7|--control RadioGroupRules=-7 0..22
a radio index as text|--seed 1 --control RadioGroupRules=five|--control 0..22
measure radius overflow|--seed 1 --set MeasureRadius=2147483647|--set MeasureRadius=2147483647 0..750
measure radius underflow|--seed 1 --set MeasureRadius=-2147483648|--set 0..750
spectrum band overflow|--seed 1 --set SpectrumBand=2147483647|--set SpectrumBand 0..7
spectrum band underflow|--seed 1 --set SpectrumBand=-2147483648|--set 0..7
a population no file holds|--seed 1 --set Population=1|--set Population=1 3..700
a counter beyond int32|--seed 1 --set IterationCount=2147483648|--set -2147483648..2147483647
a real with a comma|--seed 1 --set Gravitation=0,5|--set Gravitation=0,5 finite
an infinite real|--seed 1 --set LaunchSpeed=inf|--set finite
seed beyond uint32|--seed 4294967296|--seed 0..4294967295
seed not a number|--seed 12abc|--seed 0..4294967295
world with trailing text|--world 100x100x|--world 1..16384
world too wide|--world 16385x100|--world 1..16384
seed after a script option|--steps 1 --seed 3|--seed must come before
world after a script option|--steps 1 --world 10x10|--world must come before
brute force after a script option|--steps 1 --brute-force|--brute-force must come before
a picture past the pixel budget|--world 4200x4200 --image big.png --scale 4|--image 16800x16800 budget 268435456
TABLE

# Special files of this test's own folder only: run as root, a test must never be
# able to replace a real device. A pipe that never ends is refused at once, not read.
mkdir "$tmp/folder"
mkfifo "$tmp/pipe"
expect_failure "load of a folder" "--seed 1 --load $tmp/folder" "--load" "is a directory"
expect_failure "save into a folder" "--seed 1 --save $tmp/folder" "--save" "is a directory"
expect_failure "load of a pipe" "--seed 1 --load $tmp/pipe" "--load" "not a regular file"
expect_failure "image on a pipe" "--seed 1 --image $tmp/pipe" "--image" "pipe" "not a regular file"
expect_failure "dump on a pipe" "--seed 1 --dump $tmp/pipe" "--dump" "not a regular file"
[ -d "$tmp/folder" ] && [ -p "$tmp/pipe" ] || fail "a special file was replaced"

# More than a few MB is not a population file, even if it is all blanks.
head -c 5000000 /dev/zero | tr '\0' ' ' >"$tmp/blank.txt"
expect_failure "load of 5 MB of blanks" "--seed 1 --load $tmp/blank.txt" "--load" "is larger than"

# A file size limit makes writes fail as a full disk does: the old files stay whole.
"$batch" --seed 1 --control TrackBarPopulation=700 --save "$tmp/old.txt" --image "$tmp/old.bmp" \
  --dump "$tmp/old.dump"
for file in old.txt old.bmp old.dump; do cp "$tmp/$file" "$tmp/$file.ref"; done
for pair in "--save old.txt" "--image old.bmp" "--dump old.dump"; do
  read -r option file <<<"$pair"
  status=0
  (
    trap '' XFSZ
    ulimit -f 8
    exec "$batch" --seed 2 --control TrackBarPopulation=700 "$option" "$tmp/$file"
  ) 2>"$tmp/err" || status=$?
  [ "$status" -ne 0 ] || fail "$option past the size limit: succeeded"
  grep -qF "File too large" "$tmp/err" || fail "$option: no reason in: $(cat "$tmp/err")"
  cmp -s "$tmp/$file" "$tmp/$file.ref" || fail "$option: the old file was damaged"
done
[ -z "$(find "$tmp" -name '.*' -type f)" ] || fail "a temporary file was left behind"

# The extremes the runner accepts save, load and save again to the same file.
"$batch" --seed 3 --control TrackBarPopulation=700 --control RadioGroupRules=22 \
  --set IterationCount=2147483647 --set EvolvedCount=-2147483648 --save "$tmp/hi.txt"
[ "$(head -n 4 "$tmp/hi.txt" | tr -d '\r' | tr '\n' ' ')" = "700 22 2147483647 -2147483648 " ] ||
  fail "the header did not hold the extremes: $(head -n 4 "$tmp/hi.txt")"
"$batch" --seed 4 --load "$tmp/hi.txt" --steps 0 --set IterationCount=2147483647 --set EvolvedCount=-2147483648 \
  --save "$tmp/hi2.txt"
[ "$(head -n 4 "$tmp/hi2.txt" | tr -d '\r' | tr '\n' ' ')" = "700 22 2147483647 -2147483648 " ] ||
  fail "the reloaded header differs: $(head -n 4 "$tmp/hi2.txt")"
"$batch" --seed 5 --control TrackBarPopulation=3 --control RadioGroupRules=19 \
  --set IterationCount=-2147483648 --save "$tmp/lo.txt" --load "$tmp/lo.txt"
[ "$(wc -l <"$tmp/lo.txt")" -eq 10 ] || fail "3 agents under rule 19 should take 4 + 3 + 3 lines"
# A box that only shows a value takes no text (so a session never holds one), and one
# for typing a number takes only the numbers its bar takes; each refusal names the value.
expect_failure "text for a box that only shows" "--control EditFocus=$(printf '\xff') --save-session $tmp/u.json" \
  "--control" "EditFocus" "only shows a value"
[ ! -e "$tmp/u.json" ] || fail "a session was written after the refused text"
expect_failure "a population beyond the bar" "--control EditPop=99999" "EditPop=99999" "3..700"
expect_failure "no launch velocity of 0" "--control EditLaunchVelocity=0" "EditLaunchVelocity=0" "1..5000"
expect_failure "the world's size at run time" "--set WorldWidth=300" "WorldWidth" "--world"
expect_failure "a group distance no double holds" "--group-distance 1e-330" "--group-distance" "0.001 to 1e9"

# One file, one output: refused before the first step.
expect_failure "film and measures in one file" "--record $tmp/f.mp4 --measure $tmp/f.mp4 --steps 1" \
  "--record" "--measure" "one file, one output"
expect_failure "a dump over the measures" "--measure $tmp/m.csv --steps 1 --dump $tmp/m.csv" \
  "--measure" "--dump" "one file, one output"
ln -s m.csv "$tmp/link.csv"
expect_failure "a dump over the measures by a link" "--measure $tmp/m.csv --steps 1 --dump $tmp/link.csv" \
  "one file, one output"
[ ! -e "$tmp/m.csv" ] || fail "measures were written by a refused run"
expect_failure "the hash chain over the measures" "--measure $tmp/h.csv --hash-chain $tmp/h.csv --steps 1" \
  "--measure" "--hash-chain" "one file, one output"
expect_failure "the hash chain over the measures' partial file" \
  "--measure $tmp/h.csv --hash-chain $tmp/h.csv.partial --steps 1" "--hash-chain" "one file, one output"
[ ! -e "$tmp/h.csv" ] && [ ! -e "$tmp/h.csv.partial" ] || fail "a refused hash chain run wrote"
expect_failure "a hash chain on standard output" "--hash-chain - --steps 1" "--hash-chain" "standard output"
expect_failure "a dump into the measures on standard output" "--measure - --steps 1 --dump -" \
  "--measure - and --dump -" "standard output"

# "-" is standard output for the text outputs, and no file name for the others.
(cd "$tmp" && "$batch" --seed 1 --steps 1 --dump - --dump3d - >"$tmp/both.txt") || fail "dumps to standard output"
[ ! -e "$tmp/-" ] || fail "a dump to - made a file named -"
[ "$(wc -l <"$tmp/both.txt")" -eq 600 ] || fail "two dumps of 300 agents: $(wc -l <"$tmp/both.txt") lines"
for option in --save --save-session --image; do
  expect_failure "$option to -" "--seed 1 $option -" "$option" "name a file"
done

# An option that answers and ends the program takes nothing after it.
for line in "--list-controls --json extra" "--list-settings --markdown --steps 5" "--version --seed 2" "--help x"; do
  expect_failure "$line" "$line" "stands alone"
done

# A save through a link updates the file it names; the link stays a link.
"$batch" --seed 1 --steps 1 --save-session "$tmp/target.json"
ln -s target.json "$tmp/session-link.json"
"$batch" --seed 2 --steps 2 --save-session "$tmp/session-link.json"
[ -L "$tmp/session-link.json" ] || fail "the link was replaced by a file"
grep -q '"seed": 2' "$tmp/target.json" || fail "the link's target was not updated"

# A save killed mid-way leaves a hidden temporary in a known slot; the next save of that
# name takes it over.
touch "$tmp/.target.json.save00"
"$batch" --seed 3 --steps 1 --save-session "$tmp/target.json"
[ ! -e "$tmp/.target.json.save00" ] || fail "a stale temporary of the same name stayed"

# A measures file on a full disk: the old file stays, the run fails.
printf 'old\n' >"$tmp/kept.csv"
status=0
(
  trap '' XFSZ
  ulimit -f 1
  exec "$batch" --seed 2 --measure "$tmp/kept.csv" --steps 200
) 2>"$tmp/err" || status=$?
[ "$status" -eq 2 ] || fail "--measure past the size limit: status $status"
[ "$(cat "$tmp/kept.csv")" = "old" ] || fail "--measure past the size limit: the old file was replaced"
[ ! -e "$tmp/kept.csv.partial" ] || fail "--measure past the size limit: the partial file stayed"

# A real full disk: a 64 KB file system of its own, which only root may mount. Every
# message names the file and says what the system said, never a default.
full_disk_cases() {
  mkdir "$tmp/full"
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the full-disk cases mount a small tmpfs, which needs root"
    return
  fi
  if ! mount -t tmpfs -o size=64k,nr_inodes=64 tmpfs "$tmp/full" 2>"$tmp/err"; then
    echo "skipped: the full-disk cases could not mount a tmpfs: $(cat "$tmp/err")"
    return
  fi
  # Two pages left free: room for small files (a sweep's plan) but not for a run's measures.
  head -c 8192 /dev/zero >"$tmp/full/spare"
  head -c 1000000 /dev/zero >"$tmp/full/filler" 2>/dev/null || true
  rm "$tmp/full/spare"
  printf 'old\n' >"$tmp/full/old.json" || fail "the full disk has no room for a small file"
  head -c 8192 /dev/zero >"$tmp/full/spare2" 2>/dev/null || true
  # The session: refused with the system's reason, the old file kept, no temporary left.
  expect_failure "a session on a full disk" "--seed 1 --steps 1 --save-session $tmp/full/old.json" \
    "--save-session" "No space left on device"
  [ "$(cat "$tmp/full/old.json")" = old ] || fail "a session on a full disk damaged the old file"
  [ -z "$(find "$tmp/full" -name '.*' -type f)" ] || fail "a session on a full disk left a temporary"
  rm "$tmp/full/spare2" "$tmp/full/old.json"
  [ -n "$sweep" ] || return 0
  local plan=(--batch "$batch" --world 200x200 --population 20 --steps 200 --every 1 --seeds 1..2 -j 1
              --progress none)
  # A sweep whose runs cannot write their measures: each failure says the run's own error.
  status=0
  "$sweep" "${plan[@]}" --results "$tmp/full/results" 2>"$tmp/err" >/dev/null || status=$?
  [ "$status" -eq 1 ] || fail "a sweep on a full disk: status $status: $(cat "$tmp/err")"
  for word in "run 0 failed" "run 1 failed" "exit status 2" "No space left on device"; do
    grep -qF -- "$word" "$tmp/err" || fail "a sweep on a full disk: no \"$word\" in: $(cat "$tmp/err")"
  done
  rm -rf "$tmp/full/results"
  # A merge whose table cannot be written: the file and the reason.
  status=0
  "$sweep" "${plan[@]}" --results "$tmp/results" --out "$tmp/full/sweep.csv" 2>"$tmp/err" >/dev/null || status=$?
  [ "$status" -ne 0 ] || fail "a merge on a full disk succeeded"
  grep -qF "cannot write $tmp/full/sweep.csv: No space left on device" "$tmp/err" ||
    fail "a merge on a full disk: no reason in: $(cat "$tmp/err")"
  [ ! -e "$tmp/full/sweep.csv" ] || fail "a merge on a full disk left a table"
}
full_disk_cases
echo "ok"
