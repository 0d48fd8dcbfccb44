#!/usr/bin/env bash
# A table's "#" lines rebuild it: the whole command in order (mid-run changes and button
# presses included), the SHA-256 of each file read, the seed a session brought; and
# swarm-batch --rerun makes the table again from them alone, byte for byte, writing over
# nothing, or says where it differs, or refuses when a file it read is gone or changed.
#   usage: tests/batch_provenance_test.sh PATH/TO/swarm-batch [PATH/TO/swarm-sweep]
set -euo pipefail

batch="$1"
sweep="${2:-}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export TMPDIR="$tmp/scratch"
mkdir "$TMPDIR"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
said() { grep -qF -- "$2" "$1" || fail "$1 does not say: $2"; }

# Inputs the runs read: a population file and a session from another seed.
"$batch" --seed 11 --world 400x300 --control TrackBarPopulation=50 --steps 5 --save pop.txt --save-session s.swarm
pop_sha=$(sha256sum pop.txt | cut -d' ' -f1)
session_sha=$(sha256sum s.swarm | cut -d' ' -f1)

# A script that changes the rule mid-run, presses a button, loads a file, and saves one it
# then loads again (made by the run itself: no hash needed for it).
"$batch" --seed 3 --world 400x300 --control RadioGroupRules=8 --control TrackBarVariance=50 --steps 20 \
  --load pop.txt --control ButtonFollowNext --control RadioGroupRules=6 --measure r.csv --every 10 --steps 40 \
  --save mine.txt --load mine.txt --steps 10 --dump d.txt
said r.csv "# command: swarm-batch --seed 3 --world 400x300 --control RadioGroupRules=8 --control TrackBarVariance=50 --steps 20 --load pop.txt --control ButtonFollowNext --control RadioGroupRules=6 --measure r.csv --every 10 --steps 40"
said r.csv "# read pop.txt: sha256 $pop_sha"
grep -q "^# read mine.txt" r.csv && fail "a file the run wrote itself is listed as read"
said r.csv "# program: swarm-batch "
said r.csv "(commit "
said r.csv "# every: 10"
# A row before the first step (step 0), then one every 10 steps of --steps: 70 steps, 8 rows
# (a load sets the step counter to the file's, so the column need not climb by 10).
[ "$(grep -v '^#' r.csv | sed -n 2p | cut -d, -f1)" = 0 ] || fail "the first row is not the state before step 1"
[ "$(grep -vc '^#' r.csv)" -eq 9 ] || fail "$(grep -vc '^#' r.csv) lines of table, wanted a header and 8 rows"
# The rule column follows the script: 8 before the change, 6 after it (the load's own rule between).
[ "$(grep -v '^#' r.csv | sed -n 2p | awk -F, '{print $14}')" = 8 ] || fail "first row's rule is not 8"
[ "$(grep -v '^#' r.csv | tail -n 1 | awk -F, '{print $14}')" = 6 ] || fail "last row's rule is not 6"

# Rerun: the same table, byte for byte, and nothing written in the folder of the run.
cp d.txt d.before
touch out.txt marker
names=$(ls)
"$batch" --rerun r.csv >out.txt || fail "rerun ended with status $?: $(cat out.txt)"
said out.txt "r.csv: the same, byte for byte"
[ "$(ls)" = "$names" ] || fail "the rerun made files in the folder it ran in: $(ls)"
[ -z "$(find . -maxdepth 1 -type f -newer marker ! -name out.txt)" ] ||
  fail "the rerun wrote over $(find . -maxdepth 1 -type f -newer marker ! -name out.txt)"
cmp -s d.txt d.before || fail "the rerun wrote over the run's dump"
[ -z "$(ls "$TMPDIR")" ] || fail "a matching rerun left its folder: $(ls "$TMPDIR")"

# A table changed by a hand: status 3, naming the line, the rerun's table kept.
sed '$ s/,/,9/' r.csv >edited.csv
set +e
"$batch" --rerun edited.csv >out.txt 2>&1
status=$?
set -e
[ "$status" -eq 3 ] || fail "an edited table gave status $status: $(cat out.txt)"
said out.txt "differs from line"

# A file read that changed, or is gone: refused (status 2), naming it; nothing runs.
cp pop.txt pop.keep
echo >>pop.txt
set +e
"$batch" --rerun r.csv >out.txt 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "a changed input gave status $status"
said out.txt "pop.txt: changed"
rm pop.txt
set +e
"$batch" --rerun r.csv >out.txt 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "a missing input gave status $status"
said out.txt "pop.txt: missing"
mv pop.keep pop.txt

# A run that starts from a session says its seed came from there, and hashes the session.
"$batch" --seed 5 --world 400x300 --load-session s.swarm --measure m.csv --every 5 --steps 10
said m.csv "# seed: 5, then 11 from the session s.swarm"
said m.csv "# read s.swarm: sha256 $session_sha"
"$batch" --rerun m.csv | grep -q "byte for byte" || fail "a table from a session did not rerun"

# --rerun takes a table alone; a table without a command is refused.
"$batch" --rerun m.csv --seed 1 >/dev/null 2>&1 && fail "--rerun with more options ran"
grep -v '^# command' m.csv >nocommand.csv
"$batch" --rerun nocommand.csv >/dev/null 2>&1 && fail "a table without its command ran"

# A sweep's merged table carries each run's command; rerun from it alone, its run files gone.
if [ -n "$sweep" ]; then
  "$sweep" --batch "$batch" --world 300x200 --population 40 --rule 2 --vary TrackBarRadius=30,90 --seeds 1..2 \
    --steps 20 --every 10 --results res --progress none -j 2 2>/dev/null
  grep -c '^# run [0-9]* command: swarm-batch ' res/sweep.csv | grep -qx 4 || fail "sweep.csv lacks a run's command"
  cp res/sweep.csv study.csv
  rm -rf res
  "$batch" --rerun study.csv >out.txt || fail "the sweep's table did not rerun: $(cat out.txt)"
  said out.txt "the same, byte for byte, in each of its 4 runs"
fi
echo "batch provenance: ok"
