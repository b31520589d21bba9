#!/usr/bin/env bash
# The greeter's tune through the host's audio output: the real binary plays
# into a private sound server's null sink, the sink's monitor is recorded, and
# the pitch of the first notes is measured.
# Usage: greeter_audio.sh PATH-TO-GREETER. Exit 77 means skipped.
set -euo pipefail

program=$1
. "$(dirname "$0")/audio_capture.sh"
require_capture tmux sox
tm() { tmux -S "$work/tmux.socket" -f /dev/null "$@"; }
start_capture "$work/tune.wav"

tm new-session -d -s greeter -x 80 -y 25 "LANG=C.UTF-8 '$program'; exec sleep 600"
wait_until "tm capture-pane -p -t greeter | grep -qF 'Please enter your name.'" 100 ||
  fail "the greeter did not start"
tm send-keys -t greeter Enter
wait_until "tm capture-pane -p -t greeter | grep -qF 'Press ENTER to end program.'" 100 ||
  fail "no greeting"
tm send-keys -t greeter Enter
wait_until "tm capture-pane -p -t greeter | grep -qF 'Ten second delay'" 100 ||
  fail "no information page"
# The first ten notes take three seconds.
sleep 4
stop_capture

# Times count from the first sound.
sox "$work/tune.wav" "$work/notes.wav" silence 1 0.001 1%
length=$(soxi -D "$work/notes.wav" 2>/dev/null || echo 0)
awk -v l="$length" 'BEGIN { exit !(l >= 3) }' || fail "only ${length} s of sound were recorded"

# Start and length (s) of a stretch inside the first notes, and its pitch.
status=0
while read -r start span hertz; do
  measured=$(sox "$work/notes.wav" -n trim "$start" "$span" sinc -1500 stat 2>&1 |
    awk '/Rough/ { print $3 }')
  if awk -v m="${measured:-0}" -v h="$hertz" 'BEGIN { exit !(m > h * 0.98 && m < h * 1.02) }'; then
    echo "ok: ${start} s: ${measured} Hz for ${hertz} Hz"
  else
    echo "FAIL: ${start} s: ${measured:-nothing} Hz, expected ${hertz} Hz"
    status=1
  fi
done <<'NOTES'
0.05 0.5 988
0.65 0.2 1047
0.95 0.5 1175
1.55 0.2 1047
1.85 0.2 988
2.15 0.2 880
2.45 0.5 784
NOTES
exit $status
