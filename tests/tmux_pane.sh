# Sourced by the end-to-end tests of a program in a tmux pane named $pane:
# skips the test (exit 77) without tmux, and gives a private tmux server
# (tm), a work directory removed on exit ($work), fail (with the screen),
# screen_has TEXT and wait_for TEXT [SECONDS].

if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 77
fi

work=$(mktemp -d)
socket=$work/tmux.socket
tm() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tm capture-pane -p -t "$pane" 2>/dev/null || true
  exit 1
}

screen_has() { tm capture-pane -p -t "$pane" | grep -qF -- "$1"; }

# Waits up to $2 seconds (default 10) for a text on the screen.
wait_for() {
  local text=$1 limit=${2:-10} tries
  for ((tries = limit * 10; tries > 0; tries--)); do
    screen_has "$text" && return 0
    sleep 0.1
  done
  fail "\"$text\" did not appear within $limit seconds"
}

# Waits up to $3 seconds (default 10) for the pane's program to write its exit
# status to $work/rc, and fails unless it is $1; $2 says what should have ended.
expect_status() {
  local expected=$1 what=$2 limit=${3:-10} tries
  for ((tries = limit * 10; tries > 0; tries--)); do
    [ -s "$work/rc" ] && break
    sleep 0.1
  done
  [ -s "$work/rc" ] || fail "$what did not end within $limit seconds"
  [ "$(cat "$work/rc")" = "$expected" ] || fail "$what: exit status $(cat "$work/rc"), not $expected"
}
