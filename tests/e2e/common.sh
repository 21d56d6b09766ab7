# Shared set-up of the end-to-end scripts: a work folder removed at exit, a display of our own,
# a fresh configuration folder, the board simulator on a pseudo-terminal named as an extra port,
# and helpers to find windows and start the program.
# Usage, from a script run with the build folder as its argument:
#   source "$(dirname "$0")/common.sh" "$1"      (E2E_SCREEN sets the screen, 1024x768x24 by default)
build=$(cd "$1" && pwd)
bin="$build/bin"
work=$(mktemp -d)
shots="$build/e2e-shots"
mkdir -p "$shots"
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/xtools.sh"
cleanup() {
  stop_started
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/sim.log" ] && tail -n 20 "$work/sim.log" >&2; exit 1; }

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done

start_xvfb "${E2E_SCREEN:-1024x768x24}"
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME"
data="$XDG_CONFIG_HOME/Talvesk Utilities/Zorvane"
prefs="$data/Prefer.txt"

"$bin/zorvane-boardsim" >"$work/sim.log" 2>&1 &
pids+=($!)
wait_for "the board simulator did not start" test -s "$work/sim.log"
pty=$(head -n1 "$work/sim.log")
[ -e "$pty" ] || fail "the board simulator gave no device"
export ZORVANE_EXTRA_PORTS="$pty"

# Starts the program and waits for its controller window ($controller). Only one copy runs at
# a time: the previous one has ended (quit_program), so the window found is this copy's.
start_program() {
  launch_program
  sleep 0.5
}

# Quits with Ctrl+Q in the controller window and waits for the program to end with status 0.
# With $1 = answer, Return answers each question a window asks on the way out meanwhile.
quit_program() {
  local status=0 end=$((SECONDS + E2E_WAIT))
  send_keys "$controller" ctrl+q || true  # the loop below tells whether it ended
  while running "$program"; do
    [ "$SECONDS" -le "$end" ] || fail "the program did not end after Ctrl+Q"
    [ "${1:-}" = answer ] && { xdotool key --clearmodifiers Return 2>/dev/null || true; }
    sleep 0.3
  done
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/program.log")"
}

# A first run writes the preferences; the second copy starts with them naming the
# simulator's port.
start_on_simulator() {
  start_program
  quit_program
  [ -f "$prefs" ] || fail "no Prefer.txt after the first run"
  sed -i "s|^PortName=.*|PortName=$pty|" "$prefs"
  start_program
}

# Presses a button of the controller window's launcher and prints the window it opens.
# $1: the button's height above the window's bottom edge (Pose Editor 143, Motion Editor
# 118, Program Editor 93); $2: the title of the window it opens.
open_from_launcher() {
  local height window
  height=$(xdotool getwindowgeometry --shell "$controller" | sed -n 's/^HEIGHT=//p')
  xdotool mousemove --window "$controller" 85 $((height - $1)) click 1
  window=$(find_window "$2")
  [ -n "$window" ] || fail "the ${2,,} did not open"
  echo "$window"
}
