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
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/sim.log" ] && tail -n 20 "$work/sim.log" >&2; exit 1; }

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done

exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME"
data="$XDG_CONFIG_HOME/Talvesk Utilities/Zorvane"
prefs="$data/Prefer.txt"

"$bin/zorvane-boardsim" >"$work/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/sim.log" ] && break; sleep 0.1; done
pty=$(head -n1 "$work/sim.log")
[ -e "$pty" ] || fail "the board simulator gave no device"
export ZORVANE_EXTRA_PORTS="$pty"

find_window() {  # $1: name pattern; prints the first visible window's id
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

start_program() {
  "$bin/zorvane" >"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
  controller=""
  for _ in $(seq 100); do
    controller=$(xdotool search --onlyvisible --classname zorvane 2>/dev/null | head -n1 || true)
    [ -n "$controller" ] && break
    kill -0 "$program" 2>/dev/null || fail "the program ended at start-up: $(cat "$work/program.log")"
    sleep 0.1
  done
  [ -n "$controller" ] || fail "no controller window appeared"
  sleep 0.5
}
