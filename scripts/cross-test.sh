#!/usr/bin/env bash
# The same runs on other processors: the core is cross-built for aarch64 (run under
# qemu) and for WebAssembly (run under node), and every run's dump must equal, byte
# for byte, the one the x86-64 build writes: the pinned whole runs, every rule in
# every space at few steps, and a session saved on one platform continued on another.
# The pinned runs and the rule matrix compare the chain of hashes of the whole state
# after every step too (--hash-chain): a difference of one unit in the last place that
# later steps absorb still shows. Options that need the picture, which the cross
# builds lack, must be refused there.
#
# usage: scripts/cross-test.sh X86_BUILD_DIR [STEPS]   (STEPS of the rule matrix, default 40)
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:?usage: cross-test.sh X86_BUILD_DIR [STEPS]}/swarm-batch
steps=${2:-40}
jobs=${JOBS:-2}
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# The nlohmann headers alone, so that no other header of this machine reaches a cross build.
# The folder stays where it is between runs: the builds are then only brought up to date.
json=$root/build-json-only
mkdir -p "$json"
ln -sfn /usr/include/nlohmann "$json/nlohmann"
core=(-DCMAKE_BUILD_TYPE=Release -DSWARM_CORE_ONLY=ON -DSWARM_BUILD_TESTS=OFF -DSWARM_NLOHMANN_INCLUDE="$json")

build_aarch64() {
  PKG_CONFIG_LIBDIR=/usr/lib/aarch64-linux-gnu/pkgconfig cmake -S . -B build-aarch64 \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" "${core[@]}" >/dev/null
  cmake --build build-aarch64 -j"$jobs" --target swarm-batch
}

build_wasm() {
  export NODE_PATH=/usr/share/nodejs
  # Exceptions stay on: the core reports failures by them. The folder and its settings are
  # make web's too (swarm-batch's own link options let it read files under node).
  PKG_CONFIG_LIBDIR=/nonexistent emcmake cmake -S . -B build-wasm "${core[@]}" \
    -DCMAKE_CXX_FLAGS="-fexceptions" \
    -DCMAKE_EXE_LINKER_FLAGS="-fexceptions" >/dev/null
  cmake --build build-wasm -j"$jobs" --target swarm-batch
}

start=$SECONDS
build_aarch64
echo "cross-test: aarch64 build in $((SECONDS - start)) s"
start=$SECONDS
build_wasm
echo "cross-test: WebAssembly build in $((SECONDS - start)) s"

# Each platform's swarm-batch as a program of the same arguments.
cat >"$work/aarch64" <<EOS
#!/usr/bin/env bash
exec qemu-aarch64-static -L /usr/aarch64-linux-gnu "$root/build-aarch64/swarm-batch" "\$@"
EOS
cat >"$work/wasm" <<EOS
#!/usr/bin/env bash
exec node --no-experimental-fetch "$root/build-wasm/swarm-batch.js" "\$@"
EOS
chmod +x "$work/aarch64" "$work/wasm"

failed=0
# The options that read the picture or act on the window: the cross builds have no picture
# module, so each must end the run with status 2 saying so, not run without it.
start=$SECONDS
for platform in aarch64 wasm; do
  for option in "--gesture left@10,10" "--cursor 10,10" "--key Left" "--menu Reset1" "--run 1" "--pass 1" \
    "--image $work/refused.bmp" "--expect-session-sha256 $(printf '0%.0s' {1..64})" \
    "--record $work/refused.mp4" "--always-draw"; do
    read -r -a words <<<"$option"
    status=0
    "$work/$platform" --seed 1 "${words[@]}" --steps 1 >/dev/null 2>"$work/refused.err" || status=$?
    if [ "$status" -ne 2 ] || ! grep -q "picture module" "$work/refused.err"; then
      echo "cross-test: $platform $option: status $status, not refused for the missing picture module: $(head -c 300 "$work/refused.err")"
      failed=1
    fi
  done
done
[ "$failed" -ne 0 ] ||
  echo "cross-test: the options needing the picture are refused on aarch64 and WebAssembly ($((SECONDS - start)) s)"

# The pinned runs, each platform's chains against x86-64's; the two platforms at once.
start=$SECONDS
mkdir -p "$work/chains-x86" "$work/chains-aarch64" "$work/chains-wasm"
PINNED_HASH_CHAINS=$work/chains-x86 bash tests/pinned/pinned_runs.sh "$native" tests/pinned/pinned_runs.txt >/dev/null
pinned() {
  local platform=$1
  if ! PINNED_HASH_CHAINS=$work/chains-$platform bash tests/pinned/pinned_runs.sh "$work/$platform" \
    tests/pinned/pinned_runs.txt >"$work/pinned-$platform.txt"; then
    echo "cross-test: $platform pinned runs: DIFFERENT dumps"
    return 1
  fi
  local run
  for run in "$work/chains-x86"/*.txt; do
    if ! cmp -s "$run" "$work/chains-$platform/${run##*/}"; then
      echo "cross-test: $platform pinned run ${run##*/}: DIFFERENT hash chains from step" \
        "$(diff "$run" "$work/chains-$platform/${run##*/}" | sed -n 's/^< \([0-9]*\) .*/\1/p' | head -1)"
      return 1
    fi
  done
  echo "cross-test: $platform pinned runs: same dump hashes and hash chains as x86-64 ($((SECONDS - start)) s)"
}
export -f pinned
export native work steps start
if ! printf '%s\n' aarch64 wasm | xargs -P "$jobs" -I{} bash -c 'pinned {}'; then
  failed=1
fi

# Every rule in every space, a few steps, both platforms against x86-64.
matrix() {
  local rule=$1 space=$2 platform
  local args=(--seed 31 --world 900x900 --control TrackBarPopulation=300 --control RadioGroupRules="$rule"
              --control RadioGroupSpace="$space" --control ButtonReset --steps "$steps")
  local m=$work/m-$rule-$space
  "$native" "${args[@]}" --dump "$m.x86.txt" --hash-chain "$m.x86.chain" 2>/dev/null
  for platform in aarch64 wasm; do
    "$work/$platform" "${args[@]}" --dump "$m.$platform.txt" --hash-chain "$m.$platform.chain" 2>/dev/null
    if ! cmp -s "$m.x86.txt" "$m.$platform.txt"; then
      echo "cross-test: rule $rule space $space: $platform DIFFERENT dump"
      return 1
    fi
    if ! cmp -s "$m.x86.chain" "$m.$platform.chain"; then
      echo "cross-test: rule $rule space $space: $platform DIFFERENT hash chain from step" \
        "$(diff "$m.x86.chain" "$m.$platform.chain" | sed -n 's/^< \([0-9]*\) .*/\1/p' | head -1)"
      return 1
    fi
  done
}
export -f matrix
start=$SECONDS
if for r in $(seq 0 22); do for s in $(seq 0 5); do echo "$r $s"; done; done |
  xargs -P "$jobs" -L1 bash -c 'matrix "$0" "$1"'; then
  echo "cross-test: every rule in every space ($steps steps): same dumps and hash chains on x86-64, aarch64 and WebAssembly ($((SECONDS - start)) s)"
else
  failed=1
fi

# A session saved on one platform continues on the others to the same dump.
base=(--seed 5 --world 900x900 --control TrackBarPopulation=200 --control RadioGroupRules=2 --control ButtonReset)
"$native" "${base[@]}" --steps 30 --dump "$work/straight.txt" 2>/dev/null
for from in native aarch64 wasm; do
  saver="$work/$from"
  [ "$from" = native ] && saver=$native
  "$saver" "${base[@]}" --steps 15 --save-session "$work/s-$from.json" 2>/dev/null
  for to in native aarch64 wasm; do
    [ "$from" = "$to" ] && continue
    loader="$work/$to"
    [ "$to" = native ] && loader=$native
    "$loader" --seed 5 --world 900x900 --load-session "$work/s-$from.json" --steps 15 --dump "$work/r.txt" 2>/dev/null
    if cmp -s "$work/straight.txt" "$work/r.txt"; then
      echo "cross-test: session saved on $from continues on $to: same dump"
    else
      echo "cross-test: session saved on $from continues on $to: DIFFERENT"
      failed=1
    fi
  done
done
exit $failed
