#!/usr/bin/env bash
# The Debian package: built with CPack from the build folder, unpacked into a
# staging root of its own, and its programs run from there.
# usage: tests/package_test.sh BUILD_DIR VERSION [python]
set -euo pipefail
build=$1
version=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

rm -f "$build"/swarmsim_"$version"_*.deb
(cd "$build" && cpack -G DEB >"$stage/cpack.log" 2>&1) || { cat "$stage/cpack.log"; exit 1; }
deb=$(ls "$build"/swarmsim_"$version"_*.deb)
dpkg-deb -x "$deb" "$stage/root"

fail() { echo "package: $*"; exit 1; }
out=$("$stage/root/usr/bin/swarm-batch" --version)
# The version, then the commit the build came from.
case "$out" in "swarm-batch $version (commit "?*")") ;; *) fail "swarm-batch --version printed '$out'" ;; esac
for f in usr/bin/swarm-batch usr/lib/swarmsim/modules/swarm-batch-picture.so usr/share/man/man1/swarm-batch.1.gz \
         usr/share/doc/swarmsim/copyright; do
  [ -s "$stage/root/$f" ] || fail "$f is missing"
done
# The installed program finds its picture module.
"$stage/root/usr/bin/swarm-batch" --seed 1 --world 64x48 --steps 2 --image "$stage/picture.png" ||
  fail "swarm-batch could not write a picture"
[ -s "$stage/picture.png" ] || fail "swarm-batch wrote no picture"
if [ -e "$stage/root/usr/bin/swarmsim" ]; then
  out=$("$stage/root/usr/bin/swarmsim" --version)
  case "$out" in "swarmsim $version (commit "?*")") ;; *) fail "swarmsim --version printed '$out'" ;; esac
  for f in usr/share/applications/swarmsim.desktop usr/share/icons/hicolor/scalable/apps/swarmsim.svg \
           usr/share/metainfo/io.github.swarmsim.swarmsim.metainfo.xml usr/share/man/man1/swarmsim.1.gz; do
    [ -s "$stage/root/$f" ] || fail "$f is missing"
  done
fi
# The Python module, where it is packaged, sits where Debian's Python looks, and imports from there.
if [ "${3:-}" = python ]; then
  module=$(ls "$stage"/root/usr/lib/python3/dist-packages/swarmsim.*.so 2>/dev/null) ||
    fail "the Python module is not in usr/lib/python3/dist-packages"
  PYTHONPATH=$(dirname "$module") /usr/bin/python3 -c 'import swarmsim; swarmsim.World(1, 64, 48).step(2)' ||
    fail "the packaged Python module does not import"
  [[ $(dpkg-deb -f "$deb" Depends) == *"python3 ("* ]] || fail "Depends names no Python for the module"
fi
# Its dependencies were worked out: the Qt libraries the programs link and the soundfont.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6gui6 fluid-soundfont-gm; do
  [[ $depends == *"$d"* ]] || fail "Depends lacks $d: $depends"
done
echo "package: $(basename "$deb") installs and runs"
