#!/usr/bin/env bash
# The real window: start the built program in a private X server, click Run at
# the button's place, require two screenshots taken a moment apart to differ,
# click Stop and require the display to stand still, click the red "X", and require exit status 0 with nothing on
# standard error but the program's own one-line notes (such as no sound device).
# usage: window_test.sh PATH/TO/swarmsim
set -u
program=${1:?usage: window_test.sh PATH/TO/swarmsim}
for tool in Xvfb xdotool import xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "window test: needs $tool (xvfb, xdotool, imagemagick, x11-utils)" >&2; exit 2; }
done

work=$(mktemp -d)
xpid=
ppid_=
cleanup() {
  [ -n "$ppid_" ] && kill "$ppid_" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window test: $*" >&2
  if [ -s "$work/stderr" ]; then echo "--- program's standard error:" >&2; cat "$work/stderr" >&2; fi
  exit 1
}

# A display number nobody uses.
d=90
while [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ]; do d=$((d + 1)); done
Xvfb ":$d" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY=":$d"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# Qt's runtime directory, so Qt has nothing to warn about on its own account.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
"$program" --seed 1 >"$work/stdout" 2>"$work/stderr" &
ppid_=$!

wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Swarm Simulator" 2>/dev/null | head -n 1)
[ -n "$wid" ] || fail "no window titled \"Swarm Simulator\" appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"
sleep 1

# Places from the form: the panel at (24, 32), " World  Time && Space " at (13, 25) in it,
# the buttons 22 down in that group: Run at 10, Stop at 132 and the red "X" at 250 across.
row=$((Y + 32 + 25 + 22 + 12))
click() { xdotool mousemove --sync "$1" "$2" click 1; }
shot() { import -window root "$work/$1.ppm" || fail "screenshot $1 failed"; }

click $((X + 24 + 13 + 10 + 25)) "$row"
sleep 1.5
shot first
sleep 1
shot second
cmp -s "$work/first.ppm" "$work/second.ppm" && fail "the display did not change while running"

click $((X + 24 + 13 + 132 + 25)) "$row"
sleep 0.5
shot stopped
sleep 1
shot still
cmp -s "$work/stopped.ppm" "$work/still.ppm" || fail "the display kept changing after Stop"
kill -0 "$ppid_" 2>/dev/null || fail "the program ended before its red X was clicked"
click $((X + 24 + 13 + 250 + 15)) "$row"
# The world has stepped since it was last saved, so the program asks before quitting: Discard.
sleep 1
kill -0 "$ppid_" 2>/dev/null || fail "the program quit a changed world without asking"
xdotool key --clearmodifiers alt+d

for _ in $(seq 100); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ppid_" 2>/dev/null && fail "the program did not end after its red X was clicked"
wait "$ppid_"
status=$?
ppid_=
[ "$status" -eq 0 ] || fail "exit status $status"
# The program's own notes are single lines starting with its name.
if grep -v '^swarmsim: ' "$work/stderr" >"$work/unexpected"; then
  echo "--- unexpected:" >&2
  cat "$work/unexpected" >&2
  fail "unexpected output on standard error"
fi
echo "window test: passed (the display changed while running and not after Stop; exit status 0)"
sed 's/^/window test: note: /' "$work/stderr"
