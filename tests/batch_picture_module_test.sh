#!/usr/bin/env bash
# swarm-batch and its picture module: the program links no Qt and loads Qt Gui only
# when the script reads the picture; the module is found where the install rules put
# it as well as in the build folder, gives the same picture there, and when it is
# missing or damaged a picture run stops naming its file while other runs go on.
#   usage: tests/batch_picture_module_test.sh PATH/TO/swarm-batch PATH/TO/swarm-batch-picture.so
set -euo pipefail

batch="$1"
module="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

run=(--seed 3 --world 320x240 --control TrackBarPopulation=200 --control RadioGroupRules=20 --steps 20)

if readelf -d "$batch" | grep NEEDED | grep -q 'libQt6'; then
  fail "swarm-batch links Qt: $(readelf -d "$batch" | grep NEEDED | grep libQt6 | tr -s ' ')"
fi

# What the dynamic loader opened, by its own account.
loaded() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u || true; }
blind=$(loaded "$batch" "${run[@]}" --dump "$tmp/blind.txt")
[[ $blind != *libQt6Gui* && $blind != *swarm-batch-picture* ]] || fail "a run without a picture loaded: $blind"
seen=$(loaded "$batch" "${run[@]}" --dump "$tmp/seen.txt" --image "$tmp/build.bmp")
[[ $seen == *swarm-batch-picture* && $seen == *libQt6Gui* ]] || fail "a picture run did not load the module: $seen"
cmp -s "$tmp/blind.txt" "$tmp/seen.txt" || fail "drawing changed the dump"

# The program alone, as if installed without its module.
mkdir -p "$tmp/root/bin"
cp "$batch" "$tmp/root/bin/swarm-batch"
"$tmp/root/bin/swarm-batch" "${run[@]}" --dump "$tmp/alone.txt" || fail "a run without a picture needed the module"
cmp -s "$tmp/blind.txt" "$tmp/alone.txt" || fail "the dump differs without the module"
status=0
err=$("$tmp/root/bin/swarm-batch" "${run[@]}" --image "$tmp/none.bmp" 2>&1) || status=$?
[ "$status" = 2 ] || fail "a picture run without the module ended with status $status"
[[ $err == *"$tmp/root/bin/../lib/swarmsim/modules/swarm-batch-picture.so"*missing* ]] || fail "the error names no file: $err"
[ ! -e "$tmp/none.bmp" ] || fail "a picture was written without the module"

# Damaged: a file that is no library where the module belongs.
mkdir -p "$tmp/root/lib/swarmsim/modules"
echo "not a library" >"$tmp/root/lib/swarmsim/modules/swarm-batch-picture.so"
status=0
err=$("$tmp/root/bin/swarm-batch" "${run[@]}" --record "$tmp/film" 2>&1) || status=$?
[ "$status" = 2 ] || fail "a damaged module ended with status $status"
[[ $err == *"cannot load the picture module $tmp/root/bin/../lib/swarmsim/modules/swarm-batch-picture.so"* ]] ||
  fail "the error names no file: $err"

# In its installed place it draws the same picture as from the build folder.
cp "$module" "$tmp/root/lib/swarmsim/modules/swarm-batch-picture.so"
"$tmp/root/bin/swarm-batch" "${run[@]}" --image "$tmp/installed.bmp"
cmp -s "$tmp/build.bmp" "$tmp/installed.bmp" || fail "the installed module drew another picture"
echo "picture module: loaded only for pictures, found installed, missing and damaged ones named"
