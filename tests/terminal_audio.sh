#!/usr/bin/env bash
# The speaker of the terminal backend through terminal-probe.
# Usage: terminal_audio.sh PATH-TO-PROBE PATH-TO-WAV-CHECK CHECK, where
# CHECK is one of
#   recorded  two tones played into a private sound server's null sink,
#             recorded from its monitor and measured (pitch, length, pause);
#             none played in a remote session
#   silent    without an audio device: no sound, no message, no delay, and
#             the terminal bell for a tone after a second of silence
# Exit 77 means skipped.
set -euo pipefail

probe=$1
wav_check=$2
check=$3
tune="988:300,0:100,784:300"

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work PULSE_RUNTIME_PATH=$work/pulse HOME=$work
unset SSH_CONNECTION SSH_CLIENT SSH_TTY
server=""
recorder=""
cleanup() {
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null && wait "$recorder" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  tmux -S "$work/tmux.socket" kill-server 2>/dev/null || true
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

# Plays the tune without a terminal (so it cannot touch the one the tests
# run in); the probe prints how long its longest tone call took.
play() {
  setsid -w "$probe" tones "$tune" </dev/null >"$work/out" 2>"$work/err"
}

check_recorded() {
  local missing=() tool
  for tool in pulseaudio pactl parecord; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" >/dev/null ||
    missing+=("the ALSA pulse plugin")
  if ((${#missing[@]})); then
    echo "SKIP: this machine cannot capture audio; missing: ${missing[*]}"
    exit 77
  fi
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --log-target=file:"$work/server.log" \
    -L module-native-protocol-unix -L "module-null-sink sink_name=capture rate=48000 channels=1" \
    2>/dev/null &
  server=$!
  wait_until "pactl info >/dev/null 2>&1" 100 || fail "the sound server did not start"
  parecord --device=capture.monitor --rate=48000 --channels=1 --format=s16le \
    --latency-msec=10 --file-format=wav "$work/tones.wav" &
  recorder=$!
  wait_until '[ -n "$(pactl list short source-outputs)" ]' 100 || fail "the recorder did not start"
  # A stream opened within about two seconds of the server's start stalls.
  sleep 3
  # Over SSH a sound would play at the far machine: the tune must not be
  # recorded then, only the second time.
  SSH_CONNECTION="192.0.2.1 50000 192.0.2.2 22" play || fail "the probe failed: $(cat "$work/err")"
  play || fail "the probe failed: $(cat "$work/err")"
  sleep 0.3
  kill -INT "$recorder"
  wait "$recorder" || true
  recorder=""
  cat "$work/out"
  [ -s "$work/err" ] && fail "the probe wrote to standard error: $(cat "$work/err")"
  "$wav_check" "$work/tones.wav" "$tune" || fail "the recorded tones differ from $tune"
  echo "PASS: recorded tones"
}

check_silent() {
  # An ALSA configuration whose default device does not exist, and no
  # sound server.
  printf 'pcm.!default { type hw card 31 }\n' >"$work/asound.conf"
  local start end
  for config in "$work/asound.conf" ""; do
    start=$(date +%s%N)
    if [ -n "$config" ]; then
      ALSA_CONFIG_PATH=$config play || fail "the probe failed without audio: $(cat "$work/err")"
    else
      play || fail "the probe failed without a sound server: $(cat "$work/err")"
    fi
    end=$(date +%s%N)
    [ -s "$work/err" ] && fail "messages without audio: $(cat "$work/err")"
    local longest
    longest=$(sed -n 's/^longest tone call \([0-9]*\) ms$/\1/p' "$work/out")
    [ -n "$longest" ] || fail "unexpected output: $(cat "$work/out")"
    echo "without audio (${config:-no sound server}): longest tone call $longest ms, tune of 700 ms took $(((end - start) / 1000000)) ms"
    ((longest < 200 && end - start < 2000000000)) || fail "the tones waited for the missing device"
  done
  # In a terminal: the bell for a tone after a second of silence (the first
  # tone, and the last one here), not for one after a short pause.
  if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed, the bell is not checked"
    exit 77
  fi
  local tm=(tmux -S "$work/tmux.socket" -f /dev/null)
  "${tm[@]}" new-session -d -s bell -x 80 -y 25 "sleep 0.5; ALSA_CONFIG_PATH='$work/asound.conf' '$probe' tones 988:100,0:200,784:100,0:1100,988:100,0:100; echo \$? >'$work/rc'; exec sleep 600"
  "${tm[@]}" pipe-pane -t bell -o "cat >'$work/pane'"
  wait_until "[ -s '$work/rc' ]" 100 || fail "the probe did not end in the terminal"
  local bells
  bells=$(tr -cd '\a' <"$work/pane" | wc -c)
  [ "$bells" = 2 ] || fail "$bells bells rang, not 2"
  echo "PASS: silent without audio"
}

case $check in
recorded | silent) "check_$check" ;;
*)
  echo "unknown check: $check"
  exit 2
  ;;
esac
