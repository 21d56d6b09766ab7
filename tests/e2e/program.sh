#!/usr/bin/env bash
# The program editor in the real program under Xvfb with the board simulator:
#  1. open the program editor from the controller window and type a short program with a
#     deliberate error;
#  2. check it (Ctrl+K): the error row appears in the result list; running it is refused;
#  3. a click on the error row selects its line, so typing replaces exactly that line;
#     the fixed program is saved (Ctrl+S) as a Shift_JIS file of the library;
#  4. run it (Ctrl+R): the board goes online, the compiled lines for slot 2 and the start of
#     slot 2 reach the simulator.
# Usage: program.sh <build dir>
set -euo pipefail

source "$(dirname "$0")/common.sh" "$1"

# Without a window manager nothing gives the focus back when a window closes (the check's
# progress window): a manager would give it to the editor, so the script does.
start_on_simulator
editor=$(open_from_launcher 93 "Program Editor")
sleep 1
eval "$(xdotool getwindowgeometry --shell "$editor")"
edW=$WIDTH; edH=$HEIGHT
[ "$edW" -ge 900 ] || fail "the program editor is $edW pixels wide"
[ "$edH" -le 768 ] || fail "the program editor ($edH pixels) does not fit the 768-pixel screen"

# ---- 1. type a program with an error on its second line ----
xdotool mousemove --window "$editor" 540 $((edH / 2)) click 1
sleep 0.3
xdotool type --delay 20 $'WAIT(10)\nJUMP(NOWHERE)\nWAIT(20)\n'
sleep 0.8
import -window root "$shots/program-typed.png"

# ---- 2. check it ----
send_keys "$editor" ctrl+k
wait_check_done
import -window root "$shots/program-checked.png"
# The run is refused while the program has an error (after the board has gone online).
send_keys "$editor" ctrl+r
box=""
for _ in $(seq $((E2E_WAIT * 10))); do
  box=$(other_window "$controller" "$editor") && break
  sleep 0.1
done
[ -n "$box" ] || fail "running a program with an error showed no message"
sleep 0.5
import -window root "$shots/program-refused.png"
grep -q ' IP ' "$work/sim.log" && fail "a program with an error was started on the board"
send_keys "$box" Return || fail "the message box could not take the keyboard"
box_gone() { ! xsearch --onlyvisible --classname zorvane | grep -qx "$box"; }
wait_for "the message box did not close" box_gone
sleep 0.5

# ---- 3. the error row selects its line; the fix replaces exactly that line ----
# The result list keeps 114 pixels to the window's bottom; its first row lies under the heading.
xdotool mousemove --window "$editor" 400 $((edH - 80)) click 1
sleep 0.8
import -window root "$shots/program-jumped.png"
xdotool type --delay 20 'WAIT(15)'
send_keys "$editor" ctrl+s
program_saved() { ls "$data/Program/"*.TXT 2>/dev/null | grep -qv ProgramList; }
for _ in $(seq $((E2E_WAIT * 10))); do program_saved && break; sleep 0.1; done
saved=$(ls "$data/Program/"*.TXT 2>/dev/null | grep -v ProgramList | head -n1 || true)
[ -n "$saved" ] || fail "Ctrl+S wrote no program file"
# A new program's lines end in CR LF, however the line break was typed.
expected=$(printf 'WAIT(10)\r\nWAIT(15)\r\nWAIT(20)\r\n')
[ "$(cat "$saved")" = "$expected" ] || fail "the saved program is not the fixed one: $(od -c "$saved" | head)"

# ---- 4. check again and run ----
send_keys "$editor" ctrl+k
wait_check_done
import -window root "$shots/program-clean.png"
before=$(grep -c ' IP ' "$work/sim.log" || true)
send_keys "$editor" ctrl+r
for _ in $(seq $((E2E_WAIT * 10))); do grep -q ' IP 2a4330314950320d0a$' "$work/sim.log" && break; sleep 0.1; done
grep -q ' IP 2a4330314950320d0a$' "$work/sim.log" || fail "the start of slot 2 (*C01IP2) never reached the board"
# Every source line wrote one line of slot 2, then the end line, before the start.
writes=$(grep -c ' CW 2a4330314357303230' "$work/sim.log" || true)
[ "$writes" -ge 4 ] || fail "only $writes program lines for slot 2 reached the board"
last_write=$(grep -n ' CW 2a4330314357303230' "$work/sim.log" | tail -n1 | cut -d: -f1)
start_line=$(grep -n ' IP 2a4330314950320d0a$' "$work/sim.log" | tail -n1 | cut -d: -f1)
[ "$last_write" -lt "$start_line" ] || fail "slot 2 was started before its lines were written"
import -window root "$shots/program-run.png"

# Closing the clean editor asks nothing, and the library keeps the program.
wait_gone "^(Program Check|Progress...)$"
send_keys "$editor" ctrl+w
wait_gone "Program Editor"
grep -q "$(basename "$saved")<---////--->Zprogram0000<---////--->0<---////--->" "$data/Program/ProgramList.TXT" \
  || fail "the library list does not hold the saved program: $(cat "$data/Program/ProgramList.TXT")"
quit_program
echo "e2e program editor: all checks passed (screenshots in $shots)"
