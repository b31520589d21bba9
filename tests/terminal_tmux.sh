#!/usr/bin/env bash
# The terminal backend on a real terminal: terminal-probe runs in a tmux
# pane, the test types keys and sends mouse reports into it and reads the
# screen back.
# Usage: terminal_tmux.sh PATH-TO-PROBE CHECK, where CHECK is one of
#   glyphs    code page 437 glyphs and the colours on screen
#   fallback  the same screen in a locale without UTF-8
#   keys      every key of the PC keyboard a terminal can send
#   mouse     SGR mouse reports: presses and releases at cells, motion ignored
#   cursor    the BIOS cursor's place and shapes (underline, block, hidden)
#   idle      an idle program uses well under 1 % of a core
#   signals   SIGTERM, Ctrl-C (SIGINT) and SIGHUP leave the terminal restored;
#             a terminal that goes away ends the probe
#   suspend   Ctrl-Z restores the terminal, resuming sets it up again
#   small     a terminal below 80 x 24 shows a notice until enlarged
#   rows24    an 80 x 24 terminal gets a screen of 24 rows, kept when resized
#   grown     started smaller than 80 x 24, the probe starts once the terminal
#             is large enough, its rows fixed by the size it reached
#   colours   every cell is sent in its own colours, black ones too, also to
#             a terminal type that would let curses erase in colour
#   closed    started with standard input, output and error closed, the probe
#             still shows its screen and reads keys
#   none      without any terminal the probe says so and ends (no tmux needed)
# Exit 77 means skipped.
set -euo pipefail

probe=$1
check=$2
export LC_ALL=C.UTF-8

work=$(mktemp -d)
runs=0
tm() { tmux -S "$work/tmux-$runs.socket" -f /dev/null "$@"; }
cleanup() {
  for ((; runs > 0; runs--)); do tm kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tm capture-pane -p -t probe 2>/dev/null || true
  exit 1
}

screen() { tm capture-pane -p -t probe; }
line() { screen | sed -n "${1}p"; }
flags() {
  tm display-message -p -t probe \
    '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag} #{mouse_sgr_flag}'
}

# Waits up to $2 seconds (default 5) for the command $1 to succeed.
wait_until() {
  local tries
  for ((tries = ${2:-5} * 50; tries > 0; tries--)); do
    eval "$1" && return 0
    sleep 0.02
  done
  return 1
}

# start [WIDTH HEIGHT LOCALE MODE TYPE]: a fresh tmux server whose pane runs
# the probe through a shell that then writes down the probe's exit status and
# the terminal modes it left. MODE "jobs" runs it under job control, so
# that Ctrl-Z can stop it; the shell resumes it once $work/go exists. The
# status file is written last, so the terminal modes are in once it appears.
# TYPE is the terminal type the probe is told (TERM), tmux's own by default.
# MODE "closed" starts it with standard input, output and error closed.
start() {
  local width=${1:-80} height=${2:-25} locale=${3:-C.UTF-8} mode=${4:-plain} type=${5:-}
  local term=${type:+TERM=$type} closed=
  [ "$mode" = closed ] && closed=" 0<&- >&- 2>&-"
  if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
  fi
  runs=$((runs + 1))
  rm -f "$work/rc" "$work/stty" "$work/stopped" "$work/go" "$work/recording"
  {
    echo '#!/usr/bin/env bash'
    if [ "$mode" = jobs ]; then
      echo "set -m"
      echo "$term LANG=$locale LC_ALL=$locale '$probe'"
      echo "status=\$?; stty -a >'$work/stty'; echo \$status >'$work/stopped'"
      echo "until [ -e '$work/go' ]; do sleep 0.05; done"
      echo "fg"
    else
      # A handler (not an ignore) keeps the shell alive after Ctrl-C.
      echo "trap true INT"
      # A recorded pane starts the probe once the recording runs.
      [ "$mode" = recorded ] && echo "until [ -e '$work/recording' ]; do sleep 0.05; done"
      echo "$term LANG=$locale LC_ALL=$locale '$probe'$closed"
    fi
    echo "status=\$?; stty -a >'$work/stty'; echo \$status >'$work/rc'"
    echo "exec sleep 600"
  } >"$work/run"
  chmod +x "$work/run"
  tm new-session -d -s probe -x "$width" -y "$height" "env -u SSH_CONNECTION -u SSH_CLIENT -u SSH_TTY '$work/run'"
}

started() {
  wait_until "screen | grep -q '^Probe pid'" || fail "the probe did not start"
  pid=$(screen | sed -n 's/^Probe pid \([0-9]*\).*/\1/p')
}

# The terminal after the probe ended: the status it ended with, the modes
# as the shell had them, the normal screen, the cursor on and no mouse mode.
expect_restored() {
  local status=$1
  wait_until "[ -s '$work/rc' ]" || fail "the probe did not end"
  [ "$(cat "$work/rc")" = "$status" ] || fail "exit status $(cat "$work/rc"), not $status"
  for mode in icanon echo ixon; do
    grep -qw -- "$mode" "$work/stty" || fail "terminal mode $mode not restored: $(cat "$work/stty")"
  done
  [ "$(flags)" = "0 1 0 0 0 0" ] || fail "terminal not restored (screen, cursor, mouse modes): $(flags)"
  screen | grep -q '^Probe pid' && fail "the probe's screen is still shown"
  return 0
}

# The glyph at code $1 in block $2 (0-2) of a captured screen $3.
glyph() {
  local row col text
  row=$(($1 / 16 + 1))
  col=$(($1 % 16 + $2 * 17))
  text=$(sed -n "${row}p" <<<"$3")
  printf '%s' "${text:col:1}"
}

check_glyphs() {
  start
  started
  local plain coloured
  plain=$(screen)
  coloured=$(tm capture-pane -p -e -t probe)
  while read -r code expected; do
    for block in 0 1 2; do
      [ "$(glyph "$((16#$code))" "$block" "$plain")" = "$expected" ] ||
        fail "glyph ${code}h in block $block: '$(glyph "$((16#$code))" "$block" "$plain")', not '$expected'"
    done
  done <<'GLYPHS'
01 ☺
03 ♥
11 ◄
1E ▲
41 A
7F ⌂
82 é
B0 ░
B3 │
BA ║
C4 ─
C9 ╔
CD ═
D9 ┘
DB █
E1 ß
F8 °
FA ·
FE ■
GLYPHS
  # The blocks' attributes 1Fh (white on blue) and CEh (blinking yellow on
  # red), and the colour chart: every foreground in BIOS order on every
  # background, blinking in its lower half.
  local e=$'\e'
  grep -qF "${e}[97m${e}[44m" <<<"$coloured" || fail "no white on blue"
  grep -qF "${e}[5m${e}[93m${e}[41m" <<<"$coloured" || fail "no blinking yellow on red"
  local foregrounds="0${e}[34m1${e}[32m2${e}[36m3${e}[31m4${e}[35m5${e}[33m6${e}[37m7"
  foregrounds+="${e}[90m8${e}[94m9${e}[92mA${e}[96mB${e}[91mC${e}[95mD${e}[93mE${e}[97mF"
  local backgrounds=(40 44 42 46 41 45 43 47)
  for row in {1..16}; do
    local text bg=${backgrounds[$(((row - 1) % 8))]}
    text=$(sed -n "${row}p" <<<"$coloured")
    grep -qF "$foregrounds" <<<"$text" || fail "row $row of the chart lacks the foregrounds"
    ((bg == 40)) || grep -qF "${e}[30m${e}[${bg}m0" <<<"$text" || fail "row $row of the chart is not on background $bg"
    if ((row > 8)); then
      grep -qF "${e}[5m${e}[30m" <<<"$text" || fail "row $row of the chart does not blink"
    fi
  done
  echo "PASS: glyphs and colours"
}

check_fallback() {
  start 80 25 C
  started
  local so=$'\x0e' si=$'\x0f'
  [ "$(line 9 | cut -c1-16)" = "CueaaaaceeeiiiAA" ] || fail "accented letters not as plain letters: $(line 9)"
  # Line drawing through the terminal's alternate character set.
  tm capture-pane -p -e -t probe | sed -n 12p | grep -qF "${so}aaaxuuukkuxkjjjk${si}" ||
    fail "glyphs B0h-BFh not drawn as line drawing"
  tm capture-pane -p -e -t probe | sed -n 13p | grep -qF "${so}mvwtqnttmlvwtqnv${si}" ||
    fail "glyphs C0h-CFh not drawn as line drawing"
  echo "PASS: screen without UTF-8"
}

check_keys() {
  start
  started
  local count=0
  type_key() { # $1: what to send (tmux key name, or -l TEXT), $2 the code expected
    count=$((count + 1))
    if [ "$1" = "-l" ]; then tm send-keys -t probe -l "$2"; shift; else tm send-keys -t probe "$1"; fi
    wait_until "[ \"\$(line 18)\" = 'Key $count: $2' ]" 3 || fail "key $1: $(line 18), expected Key $count: $2"
  }
  local -a table=(
    Up "00 48" Down "00 50" Left "00 4B" Right "00 4D" Home "00 47" End "00 4F"
    PPage "00 49" NPage "00 51" IC "00 52" DC "00 53"
    C-Home "00 77" C-End "00 75" C-PPage "00 84" C-NPage "00 76" C-Left "00 73" C-Right "00 74"
    BTab "00 0F" BSpace "08" Tab "09" Enter "0D" Escape "1B"
    a "61" Z "5A" C-a "01" C-s "13" C-q "11"
    M-- "00 82" M-= "00 83"
  )
  local n letter codes
  for n in {1..12}; do
    codes=(3B 3C 3D 3E 3F 40 41 42 43 44 85 86 54 55 56 57 58 59 5A 5B 5C 5D 87 88
      5E 5F 60 61 62 63 64 65 66 67 89 8A 68 69 6A 6B 6C 6D 6E 6F 70 71 8B 8C)
    table+=("F$n" "00 ${codes[n - 1]}" "S-F$n" "00 ${codes[n + 11]}")
    table+=("C-F$n" "00 ${codes[n + 23]}" "M-F$n" "00 ${codes[n + 35]}")
  done
  local letters=abcdefghijklmnopqrstuvwxyz
  codes=(1E 30 2E 20 12 21 22 23 17 24 25 26 32 31 18 19 10 13 1F 14 16 2F 11 2D 15 2C)
  for n in {0..25}; do table+=("M-${letters:n:1}" "00 ${codes[n]}"); done
  codes=(81 78 79 7A 7B 7C 7D 7E 7F 80)
  for n in {0..9}; do table+=("M-$n" "00 ${codes[n]}"); done
  for ((n = 0; n < ${#table[@]}; n += 2)); do type_key "${table[n]}" "${table[n + 1]}"; done
  # Typed characters beyond ASCII arrive as their code page 437 byte; one
  # the code page lacks is dropped.
  type_key -l é "82"
  type_key -l ü "81"
  tm send-keys -t probe -l "€"
  type_key x "78"
  echo "PASS: $count keys"
}

check_mouse() {
  start
  started
  # Mouse reports of the buttons only, in SGR form.
  local modes
  modes=$(tm display-message -p -t probe '#{mouse_all_flag} #{mouse_button_flag} #{mouse_standard_flag} #{mouse_sgr_flag}')
  [ "$modes" = "0 0 1 1" ] || fail "mouse modes while the probe runs (1003, 1002, 1000, 1006): $modes"
  local count=1 # the probe shows the pointer's first place as change 1
  report() { # $1: SGR report, $2 the mouse state expected, $3 changes it makes (1)
    count=$((count + ${3:-1}))
    tm send-keys -t probe -l $'\e[<'"$1"
    wait_until "[ \"\$(line 19)\" = 'Mouse $count: $2' ]" 3 || fail "report $1: $(line 19), expected Mouse $count: $2"
  }
  # Motion and drags change nothing (the next report's count shows it); a
  # press or release puts the pointer on its cell.
  report "35;10;5M" "column 40 row 12 buttons 0 presses 0 0" 0
  report "0;13;7M" "column 12 row 6 buttons 1 presses 1 0"
  report "32;15;6M" "column 12 row 6 buttons 1 presses 1 0" 0
  report "0;15;6m" "column 14 row 5 buttons 0 presses 1 0"
  report "2;15;6M" "column 14 row 5 buttons 2 presses 1 1"
  report "2;15;6m" "column 14 row 5 buttons 0 presses 1 1"
  report "64;30;9M" "column 14 row 5 buttons 0 presses 1 1" 0 # the wheel does not move it
  report "0;90;30M" "column 79 row 24 buttons 1 presses 2 1" # held at the screen's edge
  report "0;90;30m" "column 79 row 24 buttons 0 presses 2 1"
  echo "PASS: mouse"
}

# The cursor as tmux shows it: "0" when hidden, else "1 COLUMN ROW".
cursor() {
  local seen
  seen=$(tm display-message -p -t probe '#{cursor_flag} #{cursor_x} #{cursor_y}')
  [ "${seen%% *}" = 0 ] && seen=0
  echo "$seen"
}

check_cursor() {
  start 80 25 C.UTF-8 recorded
  tm pipe-pane -t probe -o "cat >'$work/output'"
  touch "$work/recording"
  started
  # After key 1 a half block (a block on the terminal), after key 2 none,
  # after key 3 an underline; always after the text of the key's line.
  local -a expected=("1 12 17" "0" "1 12 17")
  local count
  for count in 1 2 3; do
    tm send-keys -t probe Up
    wait_until "[ \"\$(line 18)\" = 'Key $count: 00 48' ]" || fail "key $count not read"
    wait_until "[ \"\$(cursor)\" = '${expected[count - 1]}' ]" ||
      fail "cursor after key $count: $(cursor), expected ${expected[count - 1]}"
  done
  local e=$'\e' output
  output=$(cat "$work/output")
  [[ $output == *"${e}[1 q"*"${e}[3 q"* ]] || fail "the cursor shapes were not sent (block, then underline)"
  # At the end the cursor's shape and the modes for Alt and the mouse are
  # put back as they were.
  tm send-keys -t probe C-x
  expect_restored 0
  # The pane's output reaches the file a moment after the program ended.
  wait_until 'output=$(cat "$work/output"); [[ ${output##*"${e}[?1036r"} == *"${e}[2 q"* ]]'
  [[ $output == *"${e}[?1036h"*"${e}[?1036r"* ]] || fail "Alt as Esc was not set and restored"
  [[ ${output##*"${e}[?1036r"} == *"${e}[2 q"* ]] || fail "the cursor shape was not restored"
  echo "PASS: cursor"
}

check_idle() {
  start
  started
  local before after used
  read -r before _ </proc/"$pid"/schedstat
  sleep 5
  read -r after _ </proc/"$pid"/schedstat
  used=$((after - before)) # nanoseconds on a core in 5 s
  echo "idle probe: $(awk -v n="$used" 'BEGIN { printf "%.1f ms of CPU in 5 s, %.2f %% of a core", n / 1e6, n / 5e7 }')"
  # Well under 1 % of a core: it wakes a few times a second, not hundreds.
  ((used < 15000000)) || fail "an idle probe used $((used / 1000000)) ms of CPU in 5 s (0.3 % is 15 ms)"
  echo "PASS: idle"
}

check_signals() {
  start
  started
  kill -TERM "$pid"
  expect_restored 143
  start
  started
  tm send-keys -t probe C-c
  expect_restored 130
  start
  started
  kill -HUP "$pid"
  expect_restored 129
  start
  started
  tm send-keys -t probe C-x
  expect_restored 0
  # A terminal that goes away while its hang-up is ignored ends the probe
  # all the same (rather than leaving it to wait for keys that cannot come).
  runs=$((runs + 1))
  tm new-session -d -s probe -x 80 -y 25 "bash -c \"trap '' HUP; exec '$probe'\""
  tm new-window -d -t probe "sleep 600" # keeps the server when the probe's pane goes
  started
  tm kill-pane -t probe:0
  wait_until "[ ! -e /proc/$pid ]" || fail "the probe went on without its terminal"
  echo "PASS: signals"
}

check_suspend() {
  start 80 25 C.UTF-8 jobs
  started
  # Two keys hide the cursor; it stays hidden after resuming.
  tm send-keys -t probe Up Up
  wait_until "[ \"\$(line 18)\" = 'Key 2: 00 48' ]" || fail "keys before Ctrl-Z not read"
  tm send-keys -t probe C-z
  wait_until "[ -s '$work/stopped' ]" || fail "Ctrl-Z did not stop the probe"
  [ "$(cat "$work/stopped")" = 148 ] || fail "stopped with status $(cat "$work/stopped")"
  for mode in icanon echo; do
    grep -qw -- "$mode" "$work/stty" || fail "terminal mode $mode not restored while stopped"
  done
  [ "$(flags)" = "0 1 0 0 0 0" ] || fail "terminal not restored while stopped: $(flags)"
  touch "$work/go"
  wait_until "screen | grep -q '^Probe pid'" || fail "no screen after resuming"
  [ "$(flags)" = "1 0 1 0 1 1" ] || fail "terminal not set up again after resuming: $(flags)"
  local text
  text=$(line 2)
  [ "${text:0:16}" = "►◄↕‼¶§▬↨↑↓→←∟↔▲▼" ] || fail "the screen was not repainted"
  tm send-keys -t probe F5
  wait_until "[ \"\$(line 18)\" = 'Key 3: 00 3F' ]" || fail "no keys after resuming: $(line 18)"
  tm send-keys -t probe C-x
  expect_restored 0
  echo "PASS: suspend"
}

check_small() {
  start 70 20
  wait_until "screen | grep -qF 'The terminal is too small: 70 x 20.'" || fail "no notice in a 70 x 20 terminal"
  screen | grep -qF "Please enlarge it to 80 x 24." || fail "the notice does not ask for 80 x 24"
  screen | grep -qF "Or press Ctrl-C to leave." || fail "the notice does not say how to leave"
  # A key typed meanwhile is dropped, and a click is not taken: the first key
  # read is the one typed once the screen shows.
  tm send-keys -t probe F2
  tm send-keys -t probe -l $'\e[<0;10;5M\e[<0;10;5m'
  sleep 0.2
  tm resize-window -t probe -x 80 -y 25
  started
  tm send-keys -t probe F5
  wait_until "[ \"\$(line 18)\" = 'Key 1: 00 3F' ]" || fail "the key typed at the notice was kept: $(line 18)"
  sleep 0.3
  [ "$(line 19)" = "Mouse 1: column 40 row 12 buttons 0 presses 0 0" ] ||
    fail "the mouse moved while the screen could not be seen: $(line 19)"
  screen | grep -q "too small" && fail "the notice stayed"
  tm resize-window -t probe -x 100 -y 30
  wait_until "[ \"\$(screen | wc -l)\" = 30 ]" || fail "no resize"
  sleep 0.3
  local text
  text=$(line 1)
  [ "${text:0:17}" = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼ " ] || fail "the screen is not in the top-left corner"
  [ -z "$(screen | sed -n '26,30p' | tr -d ' ')" ] || fail "the screen reaches beyond 25 rows"
  while IFS= read -r text; do
    [ -z "${text:80}" ] || fail "the screen reaches beyond 80 columns: $text"
  done < <(screen)
  tm resize-window -t probe -x 79 -y 25
  wait_until "screen | grep -qF 'The terminal is too small: 79 x 25.'" || fail "no notice after shrinking"
  echo "PASS: small terminal"
}

# The pointer starts in the middle row of the screen and, pressed at the
# terminal's row $1, is held at the screen's last row, $2 (0-based).
pointer_held_at() {
  wait_until "[ \"\$(line 19)\" = 'Mouse 1: column 40 row 12 buttons 0 presses 0 0' ]" 3 ||
    fail "the pointer's first place: $(line 19)"
  tm send-keys -t probe -l $'\e[<0;10;'"$1M"
  wait_until "[ \"\$(line 19)\" = 'Mouse 2: column 9 row $2 buttons 1 presses 1 0' ]" 3 ||
    fail "the pointer's last row, pressed at row $1: $(line 19)"
  tm send-keys -t probe -l $'\e[<0;10;'"$1m"
  wait_until "[ \"\$(line 19)\" = 'Mouse 3: column 9 row $2 buttons 0 presses 1 0' ]" 3 ||
    fail "the release at row $1: $(line 19)"
}

check_rows24() {
  start 80 24
  started
  screen | grep -q "too small" && fail "a notice in an 80 x 24 terminal"
  [ "$(line 23)" = "Probe pid $pid. Ctrl-X ends." ] || fail "the probe's screen is not shown whole"
  # The pointer starts in the middle of 24 rows and is held at the 24th.
  pointer_held_at 24 23
  # The size the probe started with is kept: a notice below it, and a screen
  # of 24 rows in a larger terminal.
  tm resize-window -t probe -x 80 -y 23
  wait_until "screen | grep -qF 'The terminal is too small: 80 x 23.'" || fail "no notice at 80 x 23"
  screen | grep -qF "Please enlarge it to 80 x 24." || fail "the notice does not ask for 80 x 24"
  screen | grep -qF "Or press Ctrl-C to leave." || fail "the notice does not say how to leave"
  # Keys typed at the notice are dropped.
  tm send-keys -t probe F2 x Enter
  tm resize-window -t probe -x 90 -y 30
  wait_until "[ \"\$(line 23)\" = 'Probe pid $pid. Ctrl-X ends.' ]" || fail "no repaint at 90 x 30"
  tm send-keys -t probe F5
  wait_until "[ \"\$(line 18)\" = 'Key 1: 00 3F' ]" || fail "keys typed at the notice were kept: $(line 18)"
  [ -z "$(screen | sed -n '24,30p' | tr -d ' ')" ] || fail "the screen reaches beyond 24 rows"
  tm send-keys -t probe C-c
  expect_restored 130
  echo "PASS: 24 rows"
}

# The notice asks for 80 x 24 until the terminal has it, in either direction;
# the screen's rows are then those of the terminal the probe started in at
# last: 24 (kept in a larger terminal), or 25 when it had more rows. The
# pointer's last row tells them apart.
check_grown() {
  start 79 24
  wait_until "screen | grep -qF 'The terminal is too small: 79 x 24.'" || fail "no notice at 79 x 24"
  screen | grep -qF "Please enlarge it to 80 x 24." || fail "the notice at 79 x 24 does not ask for 80 x 24"
  tm resize-window -t probe -x 80 -y 23
  wait_until "screen | grep -qF 'The terminal is too small: 80 x 23.'" || fail "no notice at 80 x 23"
  screen | grep -qF "Please enlarge it to 80 x 24." || fail "the notice at 80 x 23 does not ask for 80 x 24"
  screen | grep -q '^Probe pid' && fail "the probe started at 80 x 23"
  tm resize-window -t probe -x 80 -y 24
  started
  screen | grep -q "too small" && fail "the notice stayed at 80 x 24"
  pointer_held_at 24 23
  tm resize-window -t probe -x 90 -y 30
  wait_until "[ \"\$(screen | wc -l)\" = 30 ]" || fail "no resize to 90 x 30"
  tm send-keys -t probe -l $'\e[<0;20;30M'
  wait_until "[ \"\$(line 19)\" = 'Mouse 4: column 19 row 23 buttons 1 presses 2 0' ]" 3 ||
    fail "the screen did not keep 24 rows at 90 x 30: $(line 19)"
  tm resize-window -t probe -x 80 -y 23
  wait_until "screen | grep -qF 'Please enlarge it to 80 x 24.'" || fail "no notice for 80 x 24 after shrinking"
  tm send-keys -t probe C-c
  expect_restored 130

  start 80 23
  wait_until "screen | grep -qF 'The terminal is too small: 80 x 23.'" || fail "no notice at 80 x 23"
  tm resize-window -t probe -x 80 -y 26
  started
  pointer_held_at 26 24
  tm resize-window -t probe -x 80 -y 24
  wait_until "screen | grep -qF 'Please enlarge it to 80 x 25.'" || fail "a screen of 25 rows at 80 x 24"
  tm send-keys -t probe C-c
  expect_restored 130
  echo "PASS: grown to the size of a screen"
}

# The terminal's own descriptors do not take the numbers of closed standard
# streams, where standard error's private file would replace them.
check_closed() {
  start 80 25 C.UTF-8 closed
  started
  tm send-keys -t probe F5
  wait_until "[ \"\$(line 18)\" = 'Key 1: 00 3F' ]" || fail "no keys: $(line 18)"
  tm send-keys -t probe C-x
  expect_restored 0
  echo "PASS: standard streams closed"
}

# Every cell of the terminal carries a background colour of its own: the
# capture of each row (taken alone, so no colour carries over from the row
# before) sets a background before its first cell and after every reset of
# the attributes, and never the default background.
expect_every_cell_coloured() {
  local rows=$1 row text
  for ((row = 0; row < rows; row++)); do
    text=$(tm capture-pane -p -e -N -S "$row" -E "$row" -t probe)
    perl -e '
      $_ = shift;
      s/^(\e\[[0-9;]*m)*\e\[4[0-7]m// or exit 1;  # the first cell has a background
      s/\e\[0m(\e\[[0-9;]*m)*\e\[4[0-7]m//g;     # and so has every cell after a reset
      exit(/\e\[(0|49)m/ ? 1 : 0);' "$text" ||
      fail "row $((row + 1)) has cells in the default colours: $(cat -v <<<"$text" | cut -c1-100)"
  done
  return 0
}

check_colours() {
  local type
  for type in "" xterm-256color screen; do
    start 80 25 C.UTF-8 plain "$type"
    started
    expect_every_cell_coloured 25
    tm send-keys -t probe C-x
    expect_restored 0
  done
  # The part of a larger terminal beside and below the screen is black too.
  start 90 30 C.UTF-8 plain xterm-256color
  started
  expect_every_cell_coloured 30
  echo "PASS: colours"
}

check_none() {
  local status=0
  timeout 10 setsid -w "$probe" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "exit status $status without a terminal"
  [ "$(cat "$work/err")" = "This program needs a terminal." ] || fail "message: $(cat "$work/err")"
  # A terminal whose type is unknown, or not set, is named as the fault.
  if command -v tmux >/dev/null; then
    local type expected
    for type in nosuchterm ""; do
      expected="This program cannot use a terminal of type \"$type\"; set TERM to the terminal's type."
      [ -z "$type" ] && expected="This program needs TERM set to the terminal's type."
      runs=$((runs + 1))
      rm -f "$work/rc"
      tm new-session -d -s probe -x 80 -y 25 \
        "TERM='$type' '$probe' 2>'$work/err'; echo \$? >'$work/rc'; exec sleep 600"
      wait_until "[ -s '$work/rc' ]" || fail "the probe did not end on a terminal of type \"$type\""
      [ "$(cat "$work/rc")" = 1 ] || fail "exit status $(cat "$work/rc") on type \"$type\""
      [ "$(cat "$work/err")" = "$expected" ] || fail "message: $(cat "$work/err")"
    done
  fi
  echo "PASS: no terminal"
}

case $check in
glyphs | fallback | keys | mouse | cursor | idle | signals | suspend | small | rows24 | grown | colours | closed | none)
  "check_$check"
  ;;
*)
  echo "unknown check: $check"
  exit 2
  ;;
esac
