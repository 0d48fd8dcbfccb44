#!/usr/bin/env bash
# Installs the Debian packages of a list that are not yet present: scripts/packages.txt
# (what building and testing need), or the list named (e.g. scripts/cross-packages.txt).
#
# usage: scripts/install-deps.sh [LIST]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
list=${1:-$here/packages.txt}
mapfile -t pkgs < <(grep -v -E '^\s*(#|$)' "$list")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
