#!/usr/bin/env bash
# The real larder and greeter binaries in a tmux terminal, started without
# some of their standard descriptors (input, output, error closed by the
# shell): the screen is drawn and works all the same. larder converts a
# sample file (the export equals larder-batch's) and ends on Enter with
# status 0; greeter greets a typed name and leaves on Ctrl-C with status 130.
# Usage: standard_descriptors_tmux.sh PATH-TO-LARDER PATH-TO-LARDER-BATCH
# PATH-TO-GREETER EXAMPLES-DIR. Exit 77 means skipped.
set -euo pipefail

larder=$(realpath "$1") batch=$(realpath "$2") greeter=$(realpath "$3") examples=$(realpath "$4")
pane=program
. "$(dirname "$0")/tmux_pane.sh"

# Runs a program line ($2) in a fresh copy of the examples ($work/$1), in a
# tmux server of its own; the pane writes down the exit status afterwards. A
# handler (not an ignore) of SIGINT keeps the pane's shell alive after a Ctrl-C.
launch() {
  local dir=$work/$1
  cp -r "$examples" "$dir"
  tm kill-server 2>/dev/null || true
  socket=$work/$1.socket
  rm -f "$work/rc"
  tm new-session -d -s "$pane" -x 80 -y 25 \
    "trap true INT; cd '$dir'; env -u SSH_CONNECTION -u SSH_CLIENT -u SSH_TTY LANG=C.UTF-8 $2;
     echo \$? >'$work/rc'; exec sleep 600"
}

run=0
for closed in "0<&- >&- 2>&-" "2>&-" ">&- 2>&-" "0<&-"; do
  run=$((run + 1))

  what="larder $closed"
  launch "larder$run" "'$larder' $closed"
  wait_for "Select Qbook file by pressing Enter or by inputting the file name."
  wait_for "MEASURE.TXT"
  tm send-keys -t "$pane" -l SUPPERS.TXT
  tm send-keys -t "$pane" Enter
  wait_for "Export File Name?"
  tm send-keys -t "$pane" -l OUT.MMF
  tm send-keys -t "$pane" Enter
  wait_for "Press ENTER to continue."
  screen_has "Created file TOOLONG.TXT" || fail "$what: the report is incomplete"
  tm send-keys -t "$pane" Enter
  expect_status 0 "$what"
  reference=$work/batch$run
  cp -r "$examples" "$reference"
  (cd "$reference" && "$batch" SUPPERS.TXT OUT.MMF >/dev/null) || fail "larder-batch failed"
  cmp -s "$reference/OUT.MMF" "$work/larder$run/OUT.MMF" || fail "$what: the export differs"

  what="greeter $closed"
  launch "greeter$run" "'$greeter' $closed"
  wait_for "Please enter your name."
  tm send-keys -t "$pane" -l Ann
  tm send-keys -t "$pane" Enter
  wait_for "Hello Ann.  Welcome to the Marrowby BBS."
  tm send-keys -t "$pane" C-c
  expect_status 130 "$what"
done

echo "PASS: larder and greeter without standard descriptors"
