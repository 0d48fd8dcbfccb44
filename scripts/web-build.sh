#!/usr/bin/env bash
# Builds the web edition into build-web/: the core compiled by emscripten (swarm-core.js
# and swarm-core.wasm, from build-wasm/), every file of web/page/, and the npm files
# that web/page/vendor.txt lists (one path a line, relative to web/) under vendor/ by
# their base names. Nothing is downloaded: make deps installs emscripten and runs npm ci.
#
# usage: scripts/web-build.sh [OUT]   (OUT defaults to build-web)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web}
jobs=${JOBS:-2}
if ! command -v emcmake >/dev/null; then
  echo "web-build: emscripten is not installed (emcmake missing): run make deps" >&2
  exit 1
fi
# Only the nlohmann headers, so that no other header of this machine reaches the build.
mkdir -p build-json-only
ln -sfn /usr/include/nlohmann build-json-only/nlohmann
# Debian's em++ runs under the system node and needs its modules; host packages stay out,
# also when the build runs the configuration again. The build folder and its settings are
# make cross-test's, so that the core compiled for one serves the other.
export NODE_PATH=/usr/share/nodejs PKG_CONFIG_LIBDIR=/nonexistent
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release \
  -DSWARM_CORE_ONLY=ON -DSWARM_BUILD_TESTS=OFF -DSWARM_NLOHMANN_INCLUDE="$PWD/build-json-only" \
  -DCMAKE_CXX_FLAGS="-fexceptions" -DCMAKE_EXE_LINKER_FLAGS="-fexceptions" >/dev/null
cmake --build build-wasm -j"$jobs" --target swarm-core

rm -rf "$out.tmp"
mkdir -p "$out.tmp/vendor"
cp build-wasm/core/swarm-core.js build-wasm/core/swarm-core.wasm "$out.tmp/"
find web/page -maxdepth 1 -type f -exec cp {} "$out.tmp/" \;
if [ -f web/page/vendor.txt ]; then
  while IFS= read -r line; do
    line=${line%%#*}
    line=$(echo "$line" | xargs)
    [ -n "$line" ] || continue
    if [ ! -f "web/$line" ]; then
      echo "web-build: web/$line (listed in web/page/vendor.txt) is missing: run make deps" >&2
      exit 1
    fi
    cp "web/$line" "$out.tmp/vendor/"
  done <web/page/vendor.txt
fi
# The help pages: the desktop's own texts, and the rule pages' pictures drawn by the
# desktop's own code (HELP_JSON names the program that writes them).
if [ -n "${HELP_JSON:-}" ]; then
  "$HELP_JSON" --pictures "$out.tmp" >"$out.tmp/help.json"
fi
# The screenshots of make web-test stay where they were.
[ -d "$out/shots" ] && mv "$out/shots" "$out.tmp/"
rm -rf "$out"
mv "$out.tmp" "$out"
echo "web-build: $out/ ready (make web-serve serves it)"
