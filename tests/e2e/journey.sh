#!/usr/bin/env bash
# One journey through the whole program, in the real program under Xvfb with the board
# simulator: a pose set in the pose editor is added to a new motion in the motion editor,
# the motion is pasted into a new program, which is checked, saved, transferred into slot 8
# and run there. Every window is photographed on the way (build/e2e-shots/journey-*.png).
# Usage: journey.sh <build dir>
set -euo pipefail

E2E_SCREEN=1280x1024x24
source "$(dirname "$0")/common.sh" "$1"

# Hex of the frames the simulator got, one per line ("<time> <letters> <hex>").
frames_after() { tail -n +"$1" "$work/sim.log" | awk 'NF == 3 { print $2, $3 }'; }
hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }

# A first run writes the preferences; then they name the simulator's port.
start_program
xdotool windowfocus --sync "$controller" key --clearmodifiers ctrl+q
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
[ -f "$prefs" ] || fail "no Prefer.txt after the first run"
sed -i "s|^PortName=.*|PortName=$pty|" "$prefs"
start_program

# Without a window manager every window opens at 0,0: the script sets them side by side.
# The launcher's buttons: Pose Editor, Motion Editor and Program Editor.
xdotool mousemove --window "$controller" 85 141 click 1
pose=$(find_window "Pose Editor")
[ -n "$pose" ] || fail "the pose editor did not open"
xdotool windowmove "$pose" 180 0
sleep 0.8
xdotool mousemove --window "$controller" 85 166 click 1
motion=$(find_window "Motion Editor")
[ -n "$motion" ] || fail "the motion editor did not open"
xdotool windowmove "$motion" 870 0
sleep 0.8

# ---- 1. a pose: servo R1 one hundred to the relative side ----
xdotool mousemove --window "$pose" 577 164 click --repeat 3 1
sleep 0.3
xdotool type --delay 30 "100"
xdotool key Return
sleep 0.5
import -window root "$shots/journey-1-pose.png"

# ---- 2. a new motion, and the pose added to the motion editor ----
xdotool mousemove --window "$motion" 112 88 click 1   # the new-motion button
sleep 2
xdotool mousemove --window "$pose" 23 50 click 1      # the pose editor's Add
sleep 2.5
import -window root "$shots/journey-2-motion.png"
# The added pose's motion, copied.
xdotool mousemove --window "$motion" 91 140 click 1
sleep 1
xdotool windowfocus --sync "$motion" key --clearmodifiers ctrl+c
sleep 1

# ---- 3. pasted into a new program, checked and saved ----
xdotool mousemove --window "$controller" 85 191 click 1
editor=$(find_window "Program Editor")
[ -n "$editor" ] || fail "the program editor did not open"
xdotool windowmove "$editor" 100 60
sleep 1
xdotool mousemove --window "$editor" 600 300 click 1
sleep 0.3
xdotool windowfocus --sync "$editor" key --clearmodifiers ctrl+v
sleep 1.5
xdotool windowfocus --sync "$editor" key --clearmodifiers ctrl+k
sleep 2
for _ in $(seq 50); do xdotool search --onlyvisible --name "^(Program Check|Progress...)$" >/dev/null 2>&1 || break; sleep 0.1; done
import -window root "$shots/journey-3-program.png"
xdotool windowfocus --sync "$editor" key --clearmodifiers ctrl+s
for _ in $(seq 50); do ls "$data/Program/"*.TXT 2>/dev/null | grep -qv ProgramList && break; sleep 0.1; done
sleep 1
saved=$(ls "$data/Program/"*.TXT 2>/dev/null | grep -v ProgramList | head -n1 || true)
[ -n "$saved" ] || fail "Ctrl+S wrote no program file"
grep -q '^MOVE(100,' "$saved" || fail "the saved program does not move R1 by 100: $(cat "$saved")"

# ---- 4. transfer into slot 8 ----
xdotool mousemove --window "$editor" 614 52 click 1   # the toolbar's Transfer toggle
transfer=$(find_window "Save Program")
[ -n "$transfer" ] || fail "transfer mode did not open"
sleep 1
xdotool mousemove --window "$editor" 527 174 click 1  # the row of slot 8
sleep 0.8
start=$(($(wc -l < "$work/sim.log") + 1))
xdotool mousemove --window "$editor" 433 306 click 1  # the Transfer button
list="$data/DataFolder/Transfer001.TXT"
for _ in $(seq 100); do [ -f "$list" ] && break; sleep 0.1; done
[ -f "$list" ] || fail "the transfer list was not written"
# The check's progress window closes on its own; clicks meanwhile would go to it.
for _ in $(seq 100); do xdotool search --onlyvisible --name "^(Program Check|Progress...)$" >/dev/null 2>&1 || break; sleep 0.1; done
sleep 1
import -window root "$shots/journey-4-transferred.png"
[ "$(sed -n 23p "$list")" = "$(basename "$saved" .TXT)" ] || [ "$(sed -n 23p "$list")" = "Zprogram0000" ] \
  || fail "slot 8 does not record the program: $(sed -n 20,26p "$list")"
# The slot's lines, every one of them for slot 8, ending with its end line; nothing else.
mapfile -t sent < <(frames_after "$start")
[ "${#sent[@]}" -ge 2 ] || fail "only ${#sent[@]} frames reached the board for the transfer"
slot8=$(hex '*C01CW08')
for f in "${sent[@]}"; do
  [ "${f%% *}" = "CW" ] || fail "the transfer sent another frame: $f"
  case "${f#* }" in "$slot8"*) ;; *) fail "a transfer line not for slot 8: $f" ;; esac
done
# The slot's header line, its MOVE line (the longest, with every servo) and more lines follow.
[ "${#sent[@]}" -ge 3 ] || fail "the transfer wrote only ${#sent[@]} lines"
longest=0
for f in "${sent[@]}"; do [ ${#f} -gt $longest ] && longest=${#f}; done
[ "$longest" -gt 100 ] || fail "no MOVE line went to slot 8"

# ---- 5. run slot 8 ----
# The transfer's check window may still be closing; a click meanwhile would be lost.
for _ in $(seq 100); do xdotool search --onlyvisible --name "Program Check" >/dev/null 2>&1 || break; sleep 0.1; done
sleep 0.5
start=$(($(wc -l < "$work/sim.log") + 1))
xdotool mousemove --window "$editor" 445 52 click 1   # Execute: runs the selected slot
for _ in $(seq 150); do frames_after "$start" | grep -q "^IP " && break; sleep 0.1; done
run=$(frames_after "$start" | grep "^IP " | head -n1 || true)
[ "$run" = "IP $(hex $'*C01IP8\r\n')" ] || fail "slot 8 was not started: '$run'"
sleep 0.5
import -window root "$shots/journey-5-run.png"

xdotool windowfocus --sync "$controller" key --clearmodifiers ctrl+q
sleep 1
for _ in $(seq 30); do
  box=$(xdotool search --onlyvisible --name "Zorvane" 2>/dev/null | head -n1 || true)
  kill -0 "$program" 2>/dev/null || break
  xdotool key --clearmodifiers Return 2>/dev/null || true
  sleep 0.3
done
echo "e2e journey: all checks passed (screenshots in $shots)"
