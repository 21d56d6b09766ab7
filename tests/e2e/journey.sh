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

start_on_simulator

# Without a window manager every window opens at 0,0: the script sets them side by side.
# The launcher's buttons: Pose Editor, Motion Editor and Program Editor.
pose=$(open_from_launcher 143 "Pose Editor")
xdotool windowmove "$pose" 180 0
sleep 0.8
motion=$(open_from_launcher 118 "Motion Editor")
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
motion_has() { grep -qs "$1" "$data/Motion/"2*.TXT; }
wait_for "the new motion did not reach the library" motion_has "^Zmotion0000"
sleep 0.5
xdotool mousemove --window "$pose" 23 50 click 1      # the pose editor's Add
wait_for "the pose (R1 at 100) was not added to the motion" motion_has $'\tDATA0000\t100\t'
sleep 1
import -window root "$shots/journey-2-motion.png"
# The added pose's motion, copied.
xdotool mousemove --window "$motion" 91 140 click 1
sleep 1
send_keys "$motion" ctrl+c
sleep 1

# ---- 3. pasted into a new program, checked and saved ----
editor=$(open_from_launcher 93 "Program Editor")
xdotool windowmove "$editor" 100 60
sleep 1
xdotool mousemove --window "$editor" 600 300 click 1
sleep 0.3
send_keys "$editor" ctrl+v
sleep 1.5
send_keys "$editor" ctrl+k
wait_check_done
import -window root "$shots/journey-3-program.png"
send_keys "$editor" ctrl+s
program_saved() { ls "$data/Program/"*.TXT 2>/dev/null | grep -qv ProgramList; }
wait_for "Ctrl+S wrote no program file" program_saved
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
# The list records the program in slot 8 once every line of the transfer was answered.
list="$data/DataFolder/Transfer001.TXT"
slot8_recorded() {
  local name
  name=$(sed -n 23p "$list" 2>/dev/null) || return 1
  [ "$name" = "$(basename "$saved" .TXT)" ] || [ "$name" = "Zprogram0000" ]
}
for _ in $(seq $((E2E_WAIT * 10))); do slot8_recorded && break; sleep 0.1; done
[ -f "$list" ] || fail "the transfer list was not written"
slot8_recorded || fail "slot 8 does not record the program: $(sed -n 20,26p "$list")"
# The check's progress window closes on its own; clicks meanwhile would go to it.
wait_gone "^(Program Check|Progress...)$"
sleep 1
import -window root "$shots/journey-4-transferred.png"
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
wait_gone "^(Program Check|Progress...)$"
sleep 0.5
start=$(($(wc -l < "$work/sim.log") + 1))
xdotool mousemove --window "$editor" 445 52 click 1   # Execute: runs the selected slot
for _ in $(seq $((E2E_WAIT * 10))); do frames_after "$start" | grep -q "^IP " && break; sleep 0.1; done
run=$(frames_after "$start" | grep "^IP " | head -n1 || true)
[ "$run" = "IP $(hex $'*C01IP8\r\n')" ] || fail "slot 8 was not started: '$run'"
sleep 0.5
import -window root "$shots/journey-5-run.png"

# Quitting may ask about the editors' work; Return answers.
quit_program answer
echo "e2e journey: all checks passed (screenshots in $shots)"
