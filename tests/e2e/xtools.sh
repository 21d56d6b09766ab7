# X helpers of the end-to-end scripts, written for a loaded machine: they wait for conditions
# with generous upper bounds instead of assuming how long the program takes, and they cope with
# windows that come and go while xdotool looks at them.
# Needs $work (a scratch folder), $bin (the programs) and fail() from the script that sources it.

# Whether process $1, started by this script, still runs. Checked by its parent instead of a
# bare kill -0: once an ended child is reaped, a busy machine soon gives its number to another
# process (another test's X server, say), which must neither count as ours nor be killed.
running() {
  local info
  info=$(ps -o ppid=,stat= -p "$1" 2>/dev/null) || return 1
  set -- $info
  [ "${1:-}" = "$$" ] && [ "${2:0:1}" != Z ]
}

# Ends the processes this script started that still run (the cleanup at exit).
stop_started() {
  local p
  for p in "${pids[@]}"; do running "$p" && kill "$p" 2>/dev/null; done
  wait 2>/dev/null || true
}

# How long a wait for the program may last before it counts as a failure, in seconds.
E2E_WAIT=${E2E_WAIT:-60}

# xdotool search, retried when a window vanished while xdotool looked at it: xdotool then dies
# of an X error (BadWindow), which must not read as "no such window". Prints the ids found;
# fails when there is none.
xsearch() {
  local out="" _
  for _ in $(seq 50); do
    out=$(xdotool search "$@" 2>"$work/xsearch.err") || true
    grep -q "X Error" "$work/xsearch.err" || { [ -n "$out" ] && printf '%s\n' "$out"; [ -n "$out" ]; return; }
    sleep 0.05
  done
  return 1
}

# Starts $bin/zorvane (its output in $work/program.log) and waits for its controller window:
# sets $program to its process and $controller to the window. Only one copy runs at a time,
# so the window found is this copy's.
launch_program() {
  "$bin/zorvane" >"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
  controller=""
  local end=$((SECONDS + E2E_WAIT))
  while [ "$SECONDS" -le "$end" ]; do
    controller=$(xsearch --onlyvisible --classname zorvane | head -n1 || true)
    [ -n "$controller" ] && return 0
    running "$program" || fail "the program ended at start-up: $(cat "$work/program.log")"
    sleep 0.1
  done
  fail "no controller window appeared"
}

# Waits until a visible window's name matches $1 and prints the first one's id (empty after
# $2 seconds, E2E_WAIT by default).
find_window() {
  local id="" end=$((SECONDS + ${2:-$E2E_WAIT}))
  while [ "$SECONDS" -le "$end" ]; do
    id=$(xsearch --onlyvisible --name "$1" | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

# Waits until no visible window's name matches $1; fails when one is still there after $2
# seconds (E2E_WAIT by default).
wait_gone() {
  local end=$((SECONDS + ${2:-$E2E_WAIT}))
  while xsearch --onlyvisible --name "$1" >/dev/null; do
    [ "$SECONDS" -le "$end" ] || fail "the window \"$1\" did not close"
    sleep 0.1
  done
}

# Waits until the command "$@" succeeds; fails with $1's message after E2E_WAIT seconds.
wait_for() {
  local what=$1 end=$((SECONDS + E2E_WAIT))
  shift
  until "$@"; do
    [ "$SECONDS" -le "$end" ] || fail "$what"
    sleep 0.1
  done
}

# Gives window $1 the keyboard focus and types the keys $2... into it. The keys go to the focus
# through the XTEST extension, not to the window id: a key that closes the window (Return in a
# message box, Ctrl+Q) must not make xdotool address the window after it has gone. Fails when
# the window cannot take the focus (it has gone or is not shown).
send_keys() {
  local window=$1 _
  shift
  for _ in $(seq 20); do
    if xdotool windowfocus --sync "$window" 2>/dev/null; then
      xdotool key --clearmodifiers "$@"
      return
    fi
    sleep 0.1
  done
  return 1
}

# Prints a visible window of the program's that is none of the ids $@ and not the progress
# window of a check (which comes and goes on its own); fails when there is none.
other_window() {
  local w name
  for w in $(xsearch --onlyvisible --classname zorvane); do
    printf '%s\n' "$@" | grep -qx "$w" && continue
    name=$(xdotool getwindowname "$w" 2>/dev/null) || continue  # it has just gone
    case "$name" in "Progress..." | "Program Check") continue ;; esac
    echo "$w"
    return 0
  done
  return 1
}

# Waits for a check's progress window to come (it may have come and gone already on a fast
# machine) and then to go: keys and clicks meanwhile would go to it.
wait_check_done() {
  find_window "^(Program Check|Progress...)$" "${1:-10}" >/dev/null
  wait_gone "^(Program Check|Progress...)$"
}

# Starts Xvfb on a display it picks itself (-displayfd: other Xvfb servers run on this machine
# at the same time) and exports DISPLAY once a client can connect to it. A server that ends at
# start or cannot be reached is replaced by a new one, twice at most. $1: the screen.
# -noreset: by default the server resets itself each time its last client leaves, and a client
# connecting meanwhile is refused; between two copies of the program the only clients are the
# short xdotool and import calls, so on a busy machine the program's start could meet a reset
# and end with "could not connect to display".
start_xvfb() {
  local _ try d=""
  for try in 1 2 3; do
    : >"$work/display"
    exec 5> "$work/display"
    Xvfb -displayfd 5 -screen 0 "$1" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec 5>&-
    pids+=("$xvfb")
    for _ in $(seq $((E2E_WAIT * 10))); do
      [ -s "$work/display" ] && break
      running "$xvfb" || break
      sleep 0.1
    done
    d=$(head -n1 "$work/display")
    if [ -n "$d" ] && running "$xvfb" && DISPLAY=":$d" xdotool getdisplaygeometry >/dev/null 2>&1; then
      export DISPLAY=":$d"
      return 0
    fi
    echo "Xvfb (try $try) gave no usable display: $(cat "$work/xvfb.log")" >&2
    running "$xvfb" && kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null || true
  done
  fail "Xvfb gave no display"
}
