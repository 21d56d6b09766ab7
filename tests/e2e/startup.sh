#!/usr/bin/env bash
# The real program under Xvfb, from a fresh configuration folder:
#  1. the first run writes Prefer.txt and QKEditor.xml and shows the controller window;
#     closing it asks the quit question, and answering it ends the program with status 0;
#  2. with the preferences naming the board simulator's port (a link it keeps across its
#     restarts), the port check goes out on the wire and the indicator ends offline after
#     the board's prompt reply; after a restart of the simulator, Online from the indicator's
#     menu brings the indicator online;
#  3. with a silent board the indicator never shows online, ends "not found" after the 3 s
#     port check, and a message box tells (that the board does not answer); going online
#     from the indicator's menu ends the same way and tells again.
#  Before that, on the first run, Online from the indicator's menu with no port chosen
#  opens a message box (which points to Setup).
# Usage: startup.sh <build dir>
set -euo pipefail

build=$(cd "$1" && pwd)
bin="$build/bin"
resources="$build/Resources"
work=$(mktemp -d)
shots="$build/e2e-shots"
mkdir -p "$shots"
pids=()
source "$(dirname "$0")/xtools.sh"
cleanup() {
  stop_started
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  # What the screen showed, for whoever reads the failure.
  [ -n "${DISPLAY:-}" ] && import -window root "$shots/failure.png" 2>/dev/null || true
  exit 1
}

for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done

# A display of our own.
start_xvfb 1024x768x24
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME"
prefs="$XDG_CONFIG_HOME/Talvesk Utilities/Zorvane/Prefer.txt"
definition="$XDG_CONFIG_HOME/Talvesk Utilities/VORTABIN/QKEditor.xml"

start_program() {
  launch_program
  window=$controller
  eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH HEIGHT X Y
  sleep 0.5
}

wait_exit() {
  local status=0
  for _ in $(seq $((E2E_WAIT * 10))); do running "$program" || break; sleep 0.1; done
  running "$program" && fail "the program did not end"
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# Which of the three indicator pictures the indicator shows now (the closest one).
indicator() {
  local top=$((HEIGHT - 265 + 5)) best="" bestScore=""
  import -window "$window" -crop "160x80+5+$top" +repage "$work/logo.png"
  for name in ZorvaneOnline ZorvaneOffLine ZorvaneNotFound; do
    local score
    score=$(compare -metric AE -fuzz 10% "$work/logo.png" "$resources/$name.png" null: 2>&1 || true)
    score=${score%% *}
    if [ -z "$best" ] || [ "${score%.*}" -lt "${bestScore%.*}" ]; then best=$name; bestScore=$score; fi
  done
  echo "$best"
}

visible_windows() { xsearch --onlyvisible --classname zorvane || true; }

# Waits up to $1 seconds for a window besides the controller window (a message box) and
# prints its id; with $2 = watch, fails as soon as the indicator shows online meanwhile.
wait_box() {
  local w end=$((SECONDS + $1))
  while [ "$SECONDS" -le "$end" ]; do
    for w in $(visible_windows); do
      [ "$w" != "$window" ] && { echo "$w"; return 0; }
    done
    if [ "${2:-}" = watch ] && [ "$(indicator)" = ZorvaneOnline ]; then
      echo "the indicator showed online" >&2
      return 1
    fi
    sleep 0.25
  done
  return 1
}

# Closes the message box $1 with the keyboard. (Its words are checked by the board link's
# own tests; here the screenshots show them.)
close_box() {
  send_keys "$1" Return || fail "the message box could not take the keyboard"
  for _ in $(seq $((E2E_WAIT * 10))); do
    visible_windows | grep -qx "$1" || return 0
    sleep 0.1
  done
  fail "the message box did not close"
}

# Chooses Online from the indicator's menu (a right click; it is the second item while the
# port is closed and the board was never online).
choose_online() {
  local menu=""
  xdotool mousemove --window "$window" 85 $((HEIGHT - 265 + 45)) click 3
  for _ in $(seq $((E2E_WAIT * 10))); do
    menu=$(visible_windows | grep -vx "$window" | head -n1) && break
    sleep 0.1
  done
  [ -n "$menu" ] || fail "the indicator's menu did not open"
  sleep 0.3
  xdotool key --clearmodifiers Down Down Return
}

# Waits up to $2 seconds for the indicator to show $1.
wait_indicator() {
  local shown="" end=$((SECONDS + $2))
  while [ "$SECONDS" -le "$end" ]; do
    shown=$(indicator)
    [ "$shown" = "$1" ] && return 0
    sleep 0.25
  done
  echo "$shown"
  return 1
}

# ---- 1. first run ----
start_program
[ -f "$prefs" ] || fail "Prefer.txt was not written on the first run"
[ -f "$definition" ] || fail "QKEditor.xml was not written"
cmp -s "$definition" "$resources/TQMBScript.txt" || fail "QKEditor.xml differs from the shipped definition"
import -window root "$shots/first-run.png"

# Online with no port chosen points to Setup.
choose_online
box=$(wait_box $E2E_WAIT) || fail "Online with no port chosen said nothing"
import -window root "$shots/no-port.png"
close_box "$box"

# The Quit launcher (the last button, 18 pixels above the bottom) asks first.
before=$(visible_windows | wc -l)
xdotool mousemove --window "$window" 85 $((HEIGHT - 18)) click 1
for _ in $(seq $((E2E_WAIT * 10))); do
  now=$(visible_windows | wc -l)
  [ "$now" -gt "$before" ] && break
  sleep 0.1
done
[ "$now" -gt "$before" ] || fail "closing the window asked no question"
running "$program" || fail "the program ended without waiting for the answer"
import -window root "$shots/quit-question.png"
xdotool key --clearmodifiers Return
wait_exit

# ---- 2. a board that answers, under a name of its own ----
link="$work/board"
"$bin/zorvane-boardsim" --link "$link" >"$work/sim.log" 2>&1 &
sim=$!
pids+=("$sim")
for _ in $(seq $((E2E_WAIT * 10))); do [ -s "$work/sim.log" ] && break; sleep 0.1; done
pty=$(head -n1 "$work/sim.log")
[ "$pty" = "$link" ] && [ -L "$link" ] && [ -e "$link" ] \
  || fail "the board simulator made no link to its device: $(cat "$work/sim.log")"
export ZORVANE_EXTRA_PORTS="$pty"
sed -i "s|^PortName=.*|PortName=$pty|" "$prefs"
grep -q "^PortName=$pty" "$prefs" || fail "Prefer.txt has no PortName line to point at the simulator"

start_program
for _ in $(seq $((E2E_WAIT * 10))); do grep -q ' MR ' "$work/sim.log" && break; sleep 0.1; done
grep -q ' MR 2a 43 30 31 4d 52 2b 44 41 54 41 0d 0a$\| MR 2a4330314d522b444154410d0a$' "$work/sim.log" \
  || fail "no port check (*C01MR+DATA CR LF) on the wire: $(cat "$work/sim.log")"
# The delayed disconnect follows the reply after 500 ms.
shown=$(wait_indicator ZorvaneOffLine $E2E_WAIT) || fail "the indicator shows $shown, not offline, after a prompt reply"
import -window root "$shots/offline.png"

# The simulator restarts on a new pseudo-terminal under the same name: going online finds it
# with the program still running.
running "$sim" && kill "$sim"
for _ in $(seq $((E2E_WAIT * 10))); do [ -L "$link" ] || break; sleep 0.1; done
[ -L "$link" ] && fail "the simulator left its link behind"
"$bin/zorvane-boardsim" --link "$link" >"$work/sim2.log" 2>&1 &
sim=$!
pids+=("$sim")
for _ in $(seq $((E2E_WAIT * 10))); do [ -s "$work/sim2.log" ] && break; sleep 0.1; done
[ -e "$link" ] || fail "the restarted simulator made no link: $(cat "$work/sim2.log")"
choose_online
shown=$(wait_indicator ZorvaneOnline $E2E_WAIT) || fail "the indicator shows $shown, not online, after going online"
grep -q ' TM ' "$work/sim2.log" || fail "the online sequence did not reach the restarted simulator"
import -window root "$shots/online.png"
send_keys "$window" ctrl+q || true  # wait_exit tells whether it ended
wait_exit

# ---- 3. a silent board ----
running "$sim" && kill "$sim"
# Emptied here: the new simulator's own redirection happens later, in its own process, and
# until then the old log's first line would be read as the new device.
: >"$work/sim.log"
simLaunched=$(date +%s%N)
"$bin/zorvane-boardsim" --silent >"$work/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq $((E2E_WAIT * 10))); do [ -s "$work/sim.log" ] && break; sleep 0.1; done
pty=$(head -n1 "$work/sim.log")
export ZORVANE_EXTRA_PORTS="$pty"
sed -i "s|^PortName=.*|PortName=$pty|" "$prefs"

start_program
for _ in $(seq $((E2E_WAIT * 10))); do grep -q ' MR ' "$work/sim.log" && break; sleep 0.1; done
grep -q ' MR ' "$work/sim.log" || fail "no port check on the wire to the silent board"
sleep 1.5
shown=$(indicator)
# Judged only when the machine kept up, from when the port check reached the simulator, not
# from when this script saw it in the log (on a busy machine that can be seconds later, the
# program's start and this loop both being slow). The simulator stamps each frame with the
# milliseconds since it started, which was after simLaunched.
sentMs=$(awk '$2 == "MR" { print $1; exit }' "$work/sim.log")
if [ $((($(date +%s%N) - simLaunched) / 1000000 - sentMs)) -lt 2500 ]; then
  [ "$shown" != ZorvaneNotFound ] || fail "the board was given up long before the 3 s time-out"
fi
[ "$(indicator)" != ZorvaneOnline ] || fail "an open port that never answered shows online"
box=$(wait_box $E2E_WAIT watch) || { import -window root "$shots/no-box.png"; fail "no message after the silent board's time-out"; }
shown=$(indicator)
[ "$shown" = ZorvaneNotFound ] || fail "the indicator shows $shown, not not-found, after a silent board"
import -window root "$shots/not-found.png"
close_box "$box"

# Going online by hand: the online sequence gets no answer either.
before=$(grep -c ' MR ' "$work/sim.log")
choose_online
for _ in $(seq $((E2E_WAIT * 10))); do [ "$(grep -c ' MR ' "$work/sim.log")" -gt "$before" ] && break; sleep 0.1; done
[ "$(grep -c ' MR ' "$work/sim.log")" -gt "$before" ] || fail "Online sent nothing to the silent board"
box=$(wait_box $E2E_WAIT watch) || fail "no message after going online with a silent board"
import -window root "$shots/online-no-answer.png"
shown=$(indicator)
[ "$shown" = ZorvaneNotFound ] || fail "the indicator shows $shown after going online with a silent board"
close_box "$box"
send_keys "$window" ctrl+q || true  # wait_exit tells whether it ended
wait_exit

echo "e2e start-up: all checks passed (screenshots in $shots)"
