#!/usr/bin/env bash
# The real larder binary's --help, --version and usage errors: they print and
# end without starting the screen, both where there is no terminal at all and
# in a tmux terminal (no alternate screen, no mouse mode, the shell's screen
# left as it was).
# Usage: shell_larder_command_line.sh PATH-TO-LARDER. Exit 77 means skipped.
set -euo pipefail

larder=$(realpath "$1")
pane=larder
. "$(dirname "$0")/tmux_pane.sh"

# Without a terminal: starting the screen would end with exit status 1.
cd "$work"
rc=0
env -u TERM "$larder" --help </dev/null >help.txt 2>err.txt || rc=$?
[ "$rc" = 0 ] || fail "--help without a terminal: exit status $rc: $(cat err.txt)"
head -n 1 help.txt | grep -qx 'usage: larder \[OPTION\]\.\.\.' || fail "--help: no usage line"
for said in --end-line=short --charset=utf-8 --strict arrows Enter F1 Esc "Ctrl-C            leave larder"; do
  grep -qF -- "$said" help.txt || fail "--help does not say $said"
done
[ ! -s err.txt ] || fail "--help wrote to standard error: $(cat err.txt)"
LC_ALL=C grep -q $'\e' help.txt && fail "--help wrote an escape sequence"
rc=0
env -u TERM "$larder" --version </dev/null >version.txt || rc=$?
[ "$rc" = 0 ] || fail "--version: exit status $rc"
grep -qxE 'larder [0-9]+\.[0-9]+\.[0-9]+' version.txt || fail "--version: $(cat version.txt)"
rc=0
env -u TERM "$larder" --end-line=dots </dev/null >out.txt 2>err.txt || rc=$?
[ "$rc" = 2 ] || fail "a wrong option: exit status $rc"
grep -qF -- 'larder: unknown value "dots" for --end-line' err.txt || fail "no error: $(cat err.txt)"
[ ! -s out.txt ] || fail "a wrong option wrote to standard output"
# Shortened names, a value as the next argument, and a bad value's bytes
# shown as glyphs rather than sent to the terminal.
rc=0
env -u TERM "$larder" --e short --chars $'\e[2J' </dev/null >out.txt 2>err.txt || rc=$?
[ "$rc" = 2 ] || fail "a wrong value as the next argument: exit status $rc"
grep -qF -- 'larder: unknown value "←[2J" for --charset' err.txt || fail "no error: $(cat err.txt)"
LC_ALL=C grep -q $'\e' err.txt && fail "a usage error wrote an escape byte"
rc=0
env -u TERM LARDER_LINE_WALK=bytes "$larder" --version </dev/null >version.txt || rc=$?
[ "$rc" = 0 ] && grep -qx 'line walk: bytes' version.txt || fail "LARDER_LINE_WALK=bytes: $(cat version.txt)"
rc=0
env -u TERM LARDER_LINE_WALK=fast "$larder" </dev/null >out.txt 2>err.txt || rc=$?
[ "$rc" = 2 ] || fail "LARDER_LINE_WALK=fast: exit status $rc"
grep -qF 'larder: LARDER_LINE_WALK=fast: not a line walk' err.txt || fail "no error: $(cat err.txt)"

# In a terminal: the output reaches the shell's own screen, which stays. A
# session of its own for each run (a server that is ending refuses a new one).
# A terminal too small for larder's screen (80 x 20) answers them as well.
for run in "40:--help:Ctrl-C            leave larder" "40:--version:larder " \
  "40:--mouse:unknown option --mouse" "20:--version:larder " "20:--mouse:unknown option --mouse"; do
  rows=${run%%:*} run=${run#*:}
  option=${run%%:*} text=${run#*:}
  pane=larder$option$rows
  rm -f "$work/rc"
  tm new-session -d -s "$pane" -x 80 -y "$rows" \
    "echo 'shell screen before larder'; TERM=screen LANG=C.UTF-8 '$larder' $option;
     echo \$? >'$work/rc'; exec sleep 600"
  expected=0
  [ "$option" = --mouse ] && expected=2
  expect_status "$expected" "larder $option (80 x $rows)"
  flags=$(tm display-message -p -t "$pane" '#{alternate_on} #{mouse_any_flag} #{cursor_flag}')
  [ "$flags" = "0 0 1" ] || fail "larder $option changed the terminal's modes: $flags"
  screen_has "shell screen before larder" || fail "larder $option cleared the shell's screen"
  screen_has "$text" || fail "larder $option did not print \"$text\""
done

echo "PASS: larder's command line"
