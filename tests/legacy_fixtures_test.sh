#!/usr/bin/env bash
# Files written by an earlier build keep opening and replaying to the same results:
# sessions (saved mid-run, several rules and spaces) read and written again are the
# same file and go on to pinned dumps and sessions; a population file loads to a
# pinned dump; the window's replay scripts reach the session they name.
#   usage: tests/legacy_fixtures_test.sh PATH/TO/swarm-batch FIXTURE_DIR
set -euo pipefail

batch="$1"
fixtures="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export QT_QPA_PLATFORM=offscreen

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
sha() { sha256sum "$1" | cut -d' ' -f1; }

world="--world 320x240"
# session, then the SHA-256 of --dump3d and of the session after 10 more steps
while read -r name dump session; do
  gunzip -c "$fixtures/$name.json.gz" >kept.json
  "$batch" --seed 1 $world --load-session kept.json --save-session again.json
  cmp -s kept.json again.json || fail "$name: read and written again, the session changed"
  "$batch" --seed 1 $world --load-session kept.json --steps 10 --dump3d dump.txt --save-session later.json
  [ "$(sha dump.txt)" = "$dump" ] || fail "$name: the dump after 10 steps differs"
  [ "$(sha later.json)" = "$session" ] || fail "$name: the session after 10 steps differs"
done <<'TABLE'
session_flock_toroidal 0df06536453da4053c3b0b39b861e21a19cc60bc0a3cc7a3ae9c79157f3fa7b1 e4e931d7d94b22196cdbf3d318e25f32d44cef8b66197345232814fe89695807
session_orbit_evolve bbbbc0f905ed7e986d00b9c7a0d8d9f3e34284142945b40705464c510e824cc0 d33e59f9cbfd1ff448c8096d6d47f9578ce6cc41978c20b70cd1f1a07f651d45
session_stereo_trails 3766557023d49e5c84a99d5b5b30dc2fc03fa3ca5044af9dcbe97e7ada67c4dd 5b084b9b1b00434705e8b885ac01f0689bbe1d6e3095098e54ad9c5c7bbb3bea
TABLE

"$batch" --seed 2 $world --control RadioGroupRules=8 --load "$fixtures/population_clumps.txt" --steps 5 --dump3d pop.txt
[ "$(sha pop.txt)" = b7a3626c18d5178eebcbaaa7ee55d5395b0380f207f68c35c9bbbe55d4bb3ef4 ] ||
  fail "population_clumps.txt: the dump after loading differs"

# A replay ends with status 3 when it does not reach the session its window saved.
for script in "$fixtures"/replay_*.sh; do
  SWARM_BATCH="$batch" sh "$script" || fail "$(basename "$script") does not replay to its session"
done

echo "legacy_fixtures: all passed"
