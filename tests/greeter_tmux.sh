#!/usr/bin/env bash
# The real greeter binary in a tmux terminal: type a name, see the greeting,
# press Enter, see the information page, and the program ends by itself after
# its tune and pause (about 24 seconds) with the terminal restored. The
# terminal's mouse modes stay off all along (greeter never asks for the
# mouse), and a library's message to standard error, written while the
# screen is up, shows only after the terminal is restored.
# Usage: greeter_tmux.sh PATH-TO-GREETER PATH-TO-STDERR-WRITER [ROWS], in a
# terminal of 80 columns and ROWS rows (25 by default; 24 gives the program a
# screen of 24 rows). Exit 77 means skipped.
set -euo pipefail

program=$1 writer=$2 rows=${3:-25}
pane=greeter
. "$(dirname "$0")/tmux_pane.sh"

library_message="stderr-writer: a message of a library"

# Every mouse mode of the terminal is off.
expect_no_mouse() {
  local modes
  modes=$(tm display-message -p -t greeter \
    '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')
  [ "$modes" = 0000 ] || fail "mouse modes on while greeter runs ($1): $modes"
}

# The pane runs the program without a sound device and with a library that
# writes to standard error a second after the start (a sanitizer build does
# not mind it loaded first), writes down the terminal modes it left and then
# its exit code (last, so the modes are in once the code is), then stays
# open for inspection.
tm new-session -d -s greeter -x 80 -y "$rows" \
  "env -u SSH_CONNECTION -u SSH_CLIENT -u SSH_TTY LANG=C.UTF-8 LD_PRELOAD='$writer' \
     ASAN_OPTIONS=\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0 '$program';
   status=\$?; stty -a >'$work/stty'; echo \$status >'$work/rc'; exec sleep 600"
tm set-option -t greeter remain-on-exit on >/dev/null

wait_for "Please enter your name."
expect_no_mouse "the name prompt"
sleep 1.5 # the library has written meanwhile
screen_has "$library_message" && fail "a library's message landed on the screen"
tm send-keys -t greeter -l "Ann"
tm send-keys -t greeter Enter
wait_for "Hello Ann.  Welcome to the Marrowby BBS."
wait_for "P.S. Ann If you run a File or Message Net, I am open"
wait_for "Ann's copy made by Oswin Fairbrass."
wait_for "Press ENTER to end program."
expect_no_mouse "the greeting"

tm send-keys -t greeter Enter
started=$(date +%s.%N)
wait_for "Ten second delay before termination."
screen_has "Network node 9:471/30" || fail "the information page is incomplete"
screen_has "Hello Ann." && fail "the greeting was not cleared"
expect_no_mouse "the information page"

# The tune and the pause take 24.2 seconds; allow a slow machine plenty more.
expect_status 0 "the program, by itself," 60
ended=$(date +%s.%N)
awk -v a="$started" -v b="$ended" 'BEGIN { exit !(b - a >= 24) }' ||
  fail "the program ended after $(awk -v a="$started" -v b="$ended" 'BEGIN { print b - a }') s, before its tune and pause were over"

modes=$(tr ' ;' '\n\n' <"$work/stty")
grep -qx icanon <<<"$modes" && grep -qx echo <<<"$modes" ||
  fail "terminal modes not restored: $(cat "$work/stty")"
# tmux may still be reading the program's last output when the exit code is in.
restored=false
for ((tries = 50; tries > 0; tries--)); do
  flags=$(tm display-message -p -t greeter \
    '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag}')
  if [ "$flags" = "0 1 0 0 0" ] && ! screen_has "Ten second delay"; then
    restored=true
    break
  fi
  sleep 0.1
done
$restored || fail "terminal not restored (alternate screen, cursor, mouse modes: $flags)"
# The library's message was kept, and written once the terminal was back.
screen_has "$library_message" || fail "the library's message was lost"

echo "PASS: greeter in tmux, 80 x $rows"
