#!/usr/bin/env bash
# The greeter's tune through the host's audio output: the real binary plays
# into a private sound server's null sink, the sink's monitor is recorded, and
# the pitch of the first notes is measured.
# Usage: greeter_audio.sh PATH-TO-GREETER. Exit 77 means skipped.
set -euo pipefail

program=$1
missing=()
for tool in tmux pulseaudio pactl parecord sox; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" >/dev/null ||
  missing+=("the ALSA pulse plugin")
if ((${#missing[@]})); then
  echo "SKIP: this machine cannot capture audio; missing: ${missing[*]}"
  exit 77
fi

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work PULSE_RUNTIME_PATH=$work/pulse HOME=$work
unset SSH_CONNECTION SSH_CLIENT SSH_TTY
socket=$work/tmux.socket
tm() { tmux -S "$socket" -f /dev/null "$@"; }
server=""
recorder=""
cleanup() {
  tm kill-server 2>/dev/null || true
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null && wait "$recorder" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_until() {
  local tries
  for ((tries = $2; tries > 0; tries--)); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-target=file:"$work/server.log" \
  -L module-native-protocol-unix -L "module-null-sink sink_name=capture rate=48000 channels=1" \
  2>/dev/null &
server=$!
wait_until "pactl info >/dev/null 2>&1" 100 || fail "the sound server did not start"
parecord --device=capture.monitor --rate=48000 --channels=1 --format=s16le \
  --latency-msec=10 --file-format=wav "$work/tune.wav" &
recorder=$!
wait_until '[ -n "$(pactl list short source-outputs)" ]' 100 || fail "the recorder did not start"
# A stream opened within about two seconds of the server's start stalls.
sleep 3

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
kill -INT "$recorder"
wait "$recorder" || true
recorder=""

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
