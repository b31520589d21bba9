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

. "$(dirname "$0")/audio_capture.sh"

# Plays the tune without a terminal (so it cannot touch the one the tests
# run in); the probe prints how long its longest tone call took.
play() {
  setsid -w "$probe" tones "$tune" </dev/null >"$work/out" 2>"$work/err"
}

check_recorded() {
  require_capture
  start_capture "$work/tones.wav"
  # Over SSH a sound would play at the far machine: the tune must not be
  # recorded then, only the second time.
  SSH_CONNECTION="192.0.2.1 50000 192.0.2.2 22" play || fail "the probe failed: $(cat "$work/err")"
  play || fail "the probe failed: $(cat "$work/err")"
  sleep 0.3
  stop_capture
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
  "${tm[@]}" new-session -d -s bell -x 80 -y 25 "until [ -e '$work/recording' ]; do sleep 0.05; done; ALSA_CONFIG_PATH='$work/asound.conf' '$probe' tones 988:100,0:200,784:100,0:1100,988:100,0:100; echo \$? >'$work/rc'; exec sleep 600"
  "${tm[@]}" pipe-pane -t bell -o "cat >'$work/pane'"
  touch "$work/recording"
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
