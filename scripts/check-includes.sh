#!/usr/bin/env bash
# The floors of src/ hold: every "folder/file.h" include in src/, tools/, python/ and web/
# names a folder the including folder may use, and only the Qt floors include Qt
# headers. The table is scripts/floors.txt, which CMake links the libraries by.
#
# usage: scripts/check-includes.sh [ROOT]   (ROOT defaults to the checkout)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# folder: the folders its files may include (itself included); "qt" among them lets
# its files include Qt headers.
declare -A allowed=()
qt_floors=" "
while IFS= read -r line; do
  line=${line%%#*}
  [[ $line == *:* ]] || continue
  folder=${line%%:*}
  uses=" ${line#*:} "
  if [[ $uses == *" qt "* ]]; then
    qt_floors+="$folder "
    uses=${uses/ qt / }
  fi
  allowed[$folder]=$(echo $uses)
done <"$root/scripts/floors.txt"

bad=0
while IFS= read -r -d '' file; do
  rel=${file#"$root"/}
  case $rel in
    src/*) folder=${rel#src/}; folder=${folder%%/*} ;;
    tools/*) folder=tools ;;
    python/*) folder=python ;;
    web/*) folder=web ;;
  esac
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "$rel: folder '$folder' is not in the table of floors"
    bad=1
    continue
  fi
  lineno=0
  while IFS= read -r line; do
    lineno=$((lineno + 1))
    if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^/\"]+)/[^\"]+\" ]]; then
      target=${BASH_REMATCH[1]}
      if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
        echo "$rel:$lineno: $folder/ may not include $target/ ($line)"
        bad=1
      fi
    elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<Q ]] && [[ $qt_floors != *" $folder "* ]]; then
      echo "$rel:$lineno: $folder/ may not include Qt ($line)"
      bad=1
    fi
  done <"$file"
done < <(find "$root/src" "$root/tools" "$root/python" "$root/web" -path "$root/web/node_modules" -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$bad" -ne 0 ]; then
  echo "check-includes: includes run against the floors"
  exit 1
fi
echo "check-includes: every include runs downward"
