#!/usr/bin/env bash
# The installed program, started by a user who may not write its folder:
# installs the build into a temporary prefix, starts bin/wyndra on an X
# server of its own and checks that both windows come up, that the log and
# its lock are in the user's state folder (and the log's first lines say so),
# that window positions are saved there and come back from there, and that
# the program folder stays as it was installed.
set -euo pipefail
build=$1
work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Waits up to 60 s (the sanitizer build starts slowly) for a command to succeed.
wait_for() {
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
program_folder=$work/prefix/lib/wyndra
[ -x "$program_folder/wyndra" ] && [ -f "$program_folder/default.sm" ] ||
  fail "the program folder holds $(ls "$program_folder")"
[ "$(readlink "$work/prefix/bin/wyndra")" = ../lib/wyndra/wyndra ] || fail "no bin/wyndra link"
as_installed=$(ls -l --time-style=+ "$program_folder")

state=$work/state
mkdir -p "$state" "$work/runtime"
chmod 700 "$work/runtime"
if [ "$(id -u)" -eq 0 ]; then
  # Root may write anywhere: the program runs as nobody.
  chmod 755 "$work"
  chown nobody "$state" "$work/runtime"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  chmod -R a-w "$work/prefix"
  as_user=()
fi

# The id of the shown top-level window of a title.
window() {
  local id
  id=$(xwininfo -root -children | awk -v title="\"$1\":" 'index($0, title) { print $1; exit }')
  [ -n "$id" ] && xwininfo -id "$id" | grep -q "Map State: IsViewable" && echo "$id"
}
shown() { [ -n "$(window "$1")" ]; }

# An X server of its own, which the user the program runs as may reach, and
# the program on it. Under heavy load (many test servers starting and ending
# at once) the program has been seen to find no server on the display its own
# server reported; then both are started again, up to three times.
shown_or_gone() { shown "Wyndra 931" || ! kill -0 "$program" 2>/dev/null; }
for attempt in 1 2 3; do
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  server=$!
  pids+=($server)
  wait_for test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -1 "$work/display")"
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_STATE_HOME="$state" \
    XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$DISPLAY" ASAN_OPTIONS=detect_leaks=0 \
    "$work/prefix/bin/wyndra" >"$work/program.out" 2>&1 &
  program=$!
  pids+=($program)
  wait_for shown_or_gone || fail "no main window: $(cat "$work/program.out")"
  shown "Wyndra 931" && break
  grep -q "could not connect to display" "$work/program.out" && [ "$attempt" -lt 3 ] ||
    fail "no main window: $(cat "$work/program.out")"
  kill "$server" 2>/dev/null || true
  rm -rf "${state:?}"/* "$work/runtime"/*
done
wait_for shown "Wyndra Text Window" || fail "no text window"
main=$(window "Wyndra 931")

log=$state/wyndra/wyndra.log
head -3 "$log" | grep -qx " Wyndra writes its own files in : $state/wyndra" ||
  fail "the log does not name its folder: $(head -3 "$log")"
if flock -n "$log" true; then fail "the log is not locked"; fi
[ "$(stat -c %u "$log")" = "$("${as_user[@]}" id -u)" ] || fail "the log is not the user's"

# The shown top-level windows that bypass a window manager: the open menus.
popups() {
  xwininfo -root -children | awk '/^ +0x/ { print $1 }' | while read -r id; do
    xwininfo -id "$id" | grep -q "Override Redirect State: yes" &&
      xwininfo -id "$id" | grep -q "Map State: IsViewable" && echo "$id"
  done
  return 0
}
menu_open() { [ -n "$(popups)" ]; }
menu_closed() { [ -z "$(popups)" ]; }
# Utilities (the fourth menu), item n, chosen with the keyboard: the keys
# for the item go to the menu once it shows.
utilities_item() {
  xdotool windowfocus --sync "$main"
  xdotool key alt Right Right Right Down
  wait_for menu_open || fail "the Utilities menu did not open"
  for _ in $(seq $(($1 - 1))); do xdotool key Down; done
  xdotool key Return
  wait_for menu_closed || fail "the Utilities menu did not close on Return"
}
left_top() { xwininfo -id "$main" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { print x, $NF }'; }

utilities_item 8 # Save Window sizes and Positions
wait_for test -s "$state/wyndra/winpos.txt" || fail "winpos.txt not saved in the state folder"
saved=$(left_top)
xdotool windowmove --sync "$main" 100 200
[ "$(left_top)" = "100 200" ] || fail "the main window did not move"
utilities_item 9 # Restore Saved window positions
back() { [ "$(left_top)" = "$saved" ]; }
wait_for back || fail "positions not restored: $(left_top), saved $saved"

[ "$(ls -l --time-style=+ "$program_folder")" = "$as_installed" ] || fail "the program folder changed"
echo "installed program: windows up, log, lock and winpos.txt in $state/wyndra"
