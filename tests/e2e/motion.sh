#!/usr/bin/env bash
# The motion editor in the real program under Xvfb with the board simulator:
#  1. open the pose editor from the controller window and press its Add: the motion editor
#     opens with the pose as a new row, which reaches the library file;
#  2. select the row and press Execute: the board goes online, the compiled MOVE( program
#     is written into slot 2 and slot 2 is started.
# Usage: motion.sh <build dir>
set -euo pipefail

source "$(dirname "$0")/common.sh" "$1"

start_on_simulator
pose=$(open_from_launcher 143 "Pose Editor")
sleep 1

# ---- 1. Add: the first item of the pose editor's toolbar ----
# The toolbar stands under the menu bar; its first button is the leftmost.
xdotool mousemove --window "$pose" 24 "${ADD_Y:-52}" click 1
motion=$(find_window "Motion Editor")
[ -n "$motion" ] || fail "Add in the pose editor did not open the motion editor"
sleep 1
folder_file=""
for _ in $(seq $((E2E_WAIT * 10))); do
  folder_file=$(grep -l "DATA0000" "$data/Motion/"*.TXT 2>/dev/null | head -n1 || true)
  [ -n "$folder_file" ] && break
  sleep 0.1
done
[ -n "$folder_file" ] || fail "the added pose DATA0000 never reached the library: $(ls "$data/Motion")"
import -window root "$shots/motion-added.png"

# ---- 2. select the row, Execute ----
eval "$(xdotool getwindowgeometry --shell "$motion")"
mW=$WIDTH; mH=$HEIGHT
# The list's first row: below the menu bar, the toolbar, the 25-pixel header strip and the
# list's heading.
xdotool mousemove --window "$motion" 100 "${ROW_Y:-126}" click 1
sleep 0.5
# Execute: the fourth button of the motion toolbar (after Add, Overwrite, Pose, the separator).
xdotool mousemove --window "$motion" "${EXEC_X:-187}" "${TOOL_Y:-42}" click 1
for _ in $(seq $((E2E_WAIT * 10))); do grep -q ' IP 2a4330314950320d0a$' "$work/sim.log" && break; sleep 0.1; done
import -window root "$shots/motion-executed.png"
grep -q ' IP 2a4330314950320d0a$' "$work/sim.log" || fail "the start of slot 2 (*C01IP2) never reached the board"
# The motion's one MOVE( line and the end line were written into slot 2 before the start.
writes=$(grep -c ' CW 2a4330314357303230' "$work/sim.log" || true)
[ "$writes" -ge 2 ] || fail "only $writes program lines for slot 2 reached the board"
last_write=$(grep -n ' CW 2a4330314357303230' "$work/sim.log" | tail -n1 | cut -d: -f1)
start_line=$(grep -n ' IP 2a4330314950320d0a$' "$work/sim.log" | tail -n1 | cut -d: -f1)
[ "$last_write" -lt "$start_line" ] || fail "slot 2 was started before its lines were written"

# The compile's progress window closes a second after the run; then Ctrl+W closes the
# motion editor, which writes the library, and the program quits.
wait_gone "^(Program Check|Progress...)$"
send_keys "$motion" ctrl+w
for _ in $(seq $((E2E_WAIT * 10))); do xsearch --onlyvisible --name "Motion Editor" >/dev/null || break; sleep 0.1; done
if xsearch --onlyvisible --name "Motion Editor" >/dev/null; then
  import -window root "$shots/motion-not-closed.png"
  fail "the motion editor did not close"
fi
grep -q "DATA0000" "$folder_file" || fail "closing the motion editor lost the added pose"
grep -q "$(basename "$folder_file" .TXT)" "$data/Motion/MotionFolderList.TXT" || fail "the library index lost its folder"
quit_program
echo "e2e motion editor: all checks passed (screenshots in $shots)"
