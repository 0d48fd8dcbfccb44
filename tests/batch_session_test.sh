#!/usr/bin/env bash
# swarm-batch --save-session / --load-session: K steps, save, load in a fresh run
# and K more steps give the dump and picture of 2K steps straight; a session read
# and written again is the same file; bad sessions and bad gestures are refused.
#   usage: tests/batch_session_test.sh PATH/TO/swarm-batch
set -euo pipefail

batch="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

world="--world 480x360"
# Each case: the script that sets it up, run once before the first half.
cases=(
  "--control RadioGroupRules=2 --control RadioGroupSpace=1"
  "--control RadioGroupRules=8 --control RadioGroupSpace=0 --control RadioGroupTrail=1"
  "--control RadioGroupRules=12 --control RadioGroupSpace=2"
  "--control RadioGroupRules=20 --control RadioGroupSpace=3 --control RadioGroupTrail=1"
  "--control RadioGroupRules=19 --control RadioGroupSpace=4"
  "--control RadioGroupRules=6 --control RadioGroupSpace=5 --control RadioGroupColor=11"
  "--control RadioGroupRules=14 --control RadioGroupSpace=1 --control RadioGroupColor=11 --control RadioGroupTrail=1"
  "--control RadioGroupRules=10 --control RadioGroupAgent0Follows=1 --cursor 100,80 --key Up --gesture ctrl-left@200,150 --control RadioGroupObstacles=1"
  "--control RadioGroupRules=3 --control RadioGroupAgentViz=2 --control ButtonFollowRandomAgent --run 7"
  # Auto-run starts a run loop from its handler; without a window its passes are the --run.
  "--control RadioGroupRules=4 --control RadioGroupAuto=1 --run 5 --control ButtonStop --pass 1"
)
k=25
for setup in "${cases[@]}"; do
  # shellcheck disable=SC2086
  "$batch" --seed 7 $world --control TrackBarPopulation=150 $setup --steps $((2 * k)) --dump straight.txt --image straight.bmp ||
    fail "straight run: $setup"
  # shellcheck disable=SC2086
  "$batch" --seed 7 $world --control TrackBarPopulation=150 $setup --steps $k --save-session half.json
  # A different seed: only the session decides what follows.
  "$batch" --seed 99 $world --load-session half.json --steps $k --dump resumed.txt --image resumed.bmp \
    --save-session again.json
  cmp -s straight.txt resumed.txt || fail "dump differs after resuming: $setup"
  cmp -s straight.bmp resumed.bmp || fail "picture differs after resuming: $setup"
  # Read and written again without a step, a session is the same file.
  "$batch" --seed 3 $world --load-session half.json --save-session copy.json
  cmp -s half.json copy.json || fail "session changed on a round trip: $setup"
done

# Refusals: each names its reason and exits non-zero.
expect_refusal() {
  local wanted="$1"
  shift
  if "$batch" "$@" >out.txt 2>err.txt; then fail "accepted: $*"; fi
  grep -q -- "$wanted" err.txt || fail "$*: error '$(cat err.txt)' does not say '$wanted'"
}
head -c 1000 half.json >cut.json
printf '{"program": "swarmsim session", "format": 9}' >future.json
expect_refusal "not a JSON text" $world --load-session cut.json
expect_refusal "format: 9 is not 1" $world --load-session future.json
expect_refusal "the session's world is 480x360" --world 500x360 --load-session half.json
expect_refusal "no such file\|No such file" $world --load-session missing.json
expect_refusal "not a gesture" $world --gesture wave@1,2
expect_refusal "needs G@X,Y" $world --gesture ctrl-left@1
expect_refusal "needs Left, Right, Up or Down" $world --key Sideways
expect_refusal "needs X,Y" $world --cursor 1,2,3
expect_refusal "whole number of passes" $world --run -1
# Input journalled at a handler's pumps must fit the handlers the replay runs.
expect_refusal "no option before it" $world --pump 1 --steps 1
expect_refusal "let messages run 1 time:" $world --control RadioGroupAgentViz=1 --pump 2 --steps 1
# A replay whose pumps do not match does not reproduce its run: the status of a hash mismatch.
status=0
"$batch" $world --control RadioGroupAgentViz=1 --pump 2 --steps 1 >/dev/null 2>&1 || status=$?
[ "$status" = 3 ] || fail "a pump mismatch exits $status, not 3"
expect_refusal "after a later pump" $world --control EditSetVelocity --pump 3 --steps 1 --pump 2 --steps 1
expect_refusal "not under the pumps" $world --control EditSetVelocity --pump 3 --control RadioGroupAgentViz=1 \
  --pump 4 --pump 1 --key Up
expect_refusal "the number of a pump" $world --control RadioGroupAgentViz=1 --pump 0 --steps 1
expect_refusal "needs an option after it" $world --control RadioGroupAgentViz=1 --pump 1
# A value that looks like an option is still the value of the option before it.
"$batch" $world --save-session --measure 2>/dev/null && [ -f ./--measure ] || fail "--save-session took no file named --measure"

echo "batch_session: all passed"
