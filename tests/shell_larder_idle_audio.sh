#!/usr/bin/env bash
# An idle larder does not wake: the real binary in tmux, with a private sound
# server for its speaker, switches context at most 5 times in 5 s (summed
# over its threads) in the picker, in the picker after an error beep (once
# the speaker has closed the device after its silence), and at the export
# prompt. A second beep opens the device again, and both beeps are recorded
# whole.
# Usage: shell_larder_idle_audio.sh PATH-TO-LARDER PATH-TO-WAV-CHECK
# EXAMPLES-DIR. Exit 77 means skipped.
set -euo pipefail

larder=$(realpath "$1") wav_check=$(realpath "$2") examples=$(realpath "$3")
. "$(dirname "$0")/audio_capture.sh"
require_capture tmux
tm() { tmux -S "$work/tmux.socket" -f /dev/null "$@"; }
screen_has() { tm capture-pane -p -t larder | grep -qF -- "$1"; }
wait_for() { wait_until "screen_has '$1'" 100 || fail "\"$1\" did not appear"; }

# The context switches of larder so far, summed over its threads, and the
# number of its threads.
switches() {
  local total=0 status
  for status in /proc/"$pid"/task/*/status; do
    total=$((total + $(awk '/ctxt_switches/ { n += $2 } END { print n + 0 }' "$status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
threads() { ls /proc/"$pid"/task | wc -l; }

# Fails when larder wakes more than 5 times in 5 s; $1 says where it waits.
expect_idle() {
  local before after
  before=$(switches)
  sleep 5
  after=$(switches)
  echo "$1: $((after - before)) context switches in 5 s"
  ((after - before <= 5)) || fail "larder woke $((after - before)) times in 5 s $1"
}

# The line editor's error beep, in the picker's name box, which Esc then
# closes: the speaker opens the device, and closes it after its silence.
beep() {
  tm send-keys -t larder x
  wait_for "Enter filename (or Esc)"
  tm send-keys -t larder F5
  wait_until '(($(threads) > 1))' 100 || fail "the beep did not open the audio device"
  wait_until '(($(threads) == 1))' 100 || fail "the speaker kept the audio device open"
  tm send-keys -t larder Escape
  wait_until '! screen_has "Enter filename"' 100 || fail "the name box stayed"
}

start_capture "$work/beeps.wav"
cp -r "$examples" "$work/run"
type=tmux-256color
infocmp "$type" >/dev/null 2>&1 || type=screen
tm new-session -d -s larder -x 80 -y 25 \
  "cd '$work/run'; LANG=C.UTF-8 TERM=$type '$larder'; echo \$? >'$work/rc'; exec sleep 600"
wait_for "Select Qbook file by pressing Enter or by inputting the file name."
wait_for "MEASURE.TXT"
pid=$(pgrep -P "$(tm display-message -p -t larder '#{pane_pid}')" -x larder)

expect_idle "in the picker"
beep
expect_idle "in the picker after a beep"
beep
tm send-keys -t larder -l SUPPERS.TXT
tm send-keys -t larder Enter
wait_for "Export File Name?"
expect_idle "at the export prompt"
tm send-keys -t larder -l suppers.mmf
tm send-keys -t larder Enter
wait_for "Press ENTER to continue."
tm send-keys -t larder Enter
wait_until "[ -s '$work/rc' ]" 100 || fail "larder did not end after Enter"
[ "$(cat "$work/rc")" = 0 ] || fail "larder ended with status $(cat "$work/rc")"
stop_capture
"$wav_check" "$work/beeps.wav" "500:50,500:50" || fail "the beeps were not recorded whole"
echo "PASS: an idle larder does not wake"
