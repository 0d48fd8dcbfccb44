#!/usr/bin/env bash
# The README's tables of controls and settings come from swarm-batch --list-controls and
# --list-settings, between the marker lines, so that they cannot drift from the program.
#   usage: scripts/readme-parameters.sh PATH/TO/swarm-batch README.md --check|--write
#   --check: fails, showing the difference, when the README's tables are not the listing's
#   --write: puts the listing's tables in the README
set -euo pipefail
batch="$1" readme="$2" mode="$3"
begin='<!-- parameters: written by scripts/readme-parameters.sh from swarm-batch --list-controls and --list-settings -->'
end='<!-- end of parameters -->'
grep -qxF -- "$begin" "$readme" && grep -qxF -- "$end" "$readme" || {
  echo "$readme: no marker lines for the parameter tables" >&2
  exit 1
}
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
{
  echo "$begin"
  echo
  echo "Controls (\`--control NAME[=VALUE]\`, \`World.control\`, \`--vary\`), as a started program has them:"
  echo
  "$batch" --list-controls --markdown
  echo
  echo "Settings (\`--set NAME=VALUE\`, \`World.set\`, \`--vary-set\`):"
  echo
  "$batch" --list-settings --markdown
  echo
  echo "$end"
} >"$tmp/tables"
# The README with the part between the markers (included) replaced by the tables.
awk -v begin="$begin" -v end="$end" -v tables="$tmp/tables" '
  $0 == begin { while ((getline line < tables) > 0) print line; skip = 1; next }
  $0 == end { skip = 0; next }
  !skip { print }' "$readme" >"$tmp/readme"
case "$mode" in
  --check)
    if ! diff -u "$readme" "$tmp/readme"; then
      echo "The README's tables differ from the program's listing: run 'make readme-parameters'." >&2
      exit 1
    fi ;;
  --write) cat "$tmp/readme" >"$readme" ;;
  *) echo "usage: $0 SWARM_BATCH README --check|--write" >&2; exit 2 ;;
esac
