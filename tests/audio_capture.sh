# Sourced by the audio tests: a private work directory and sound server, and
# a recording of its null sink, all removed on exit.
#   require_capture [TOOL...]  skips the test (exit 77) when something needed is missing
#   start_capture FILE         starts the server and records its sink into FILE (WAV)
#   stop_capture               ends the recording (skips when the server died)
# Also: $work, fail, wait_until CMD TENTHS.

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work PULSE_RUNTIME_PATH=$work/pulse HOME=$work
unset SSH_CONNECTION SSH_CLIENT SSH_TTY
server=""
recorder=""
cleanup() {
  tmux -S "$work/tmux.socket" kill-server 2>/dev/null || true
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

require_capture() {
  local missing=() tool
  for tool in pulseaudio pactl parecord "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" >/dev/null ||
    missing+=("the ALSA pulse plugin")
  if ((${#missing[@]})); then
    echo "SKIP: this machine cannot capture audio; missing: ${missing[*]}"
    exit 77
  fi
}

# The server passes sound by copies, not shared memory: its memfd blocks
# made it abort on a loaded machine ("Assertion 'pa_atomic_load(&b->pool->
# stat.n_imported) > 0' failed").
start_capture() {
  pulseaudio --daemonize=no -n --disable-shm=yes --exit-idle-time=-1 \
    --log-target=file:"$work/server.log" \
    -L module-native-protocol-unix -L "module-null-sink sink_name=capture rate=48000 channels=1" \
    2>/dev/null &
  server=$!
  wait_until "pactl info >/dev/null 2>&1" 100 || fail "the sound server did not start"
  parecord --device=capture.monitor --rate=48000 --channels=1 --format=s16le \
    --latency-msec=10 --file-format=wav "$1" &
  recorder=$!
  wait_until '[ -n "$(pactl list short source-outputs)" ]' 100 || fail "the recorder did not start"
  # A stream opened within about two seconds of the server's start stalls.
  sleep 3
}

# A sound server that died under the recording (it happens on a loaded
# machine) leaves nothing to measure: the test is skipped, not failed.
stop_capture() {
  kill -INT "$recorder" 2>/dev/null || true
  wait "$recorder" || true
  recorder=""
  if ! kill -0 "$server" 2>/dev/null; then
    echo "SKIP: the private sound server ended during the recording"
    exit 77
  fi
}
