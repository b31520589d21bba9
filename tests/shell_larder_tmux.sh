#!/usr/bin/env bash
# The real larder binary in a tmux terminal, in a temporary copy of examples/:
# choose a sample file in the picker (with the keys in one run, with a double
# click through xterm SGR reports in the other, and by its typed name with the
# output options in a third), type an export name, see the report of the run,
# press Enter, and find the files written (the same as larder-batch writes)
# and the terminal back on the shell's own screen. A library that writes to
# standard error while the screen is up (STDERR-WRITER, loaded first) is
# heard only once the terminal is restored.
# Usage: shell_larder_tmux.sh PATH-TO-LARDER PATH-TO-LARDER-BATCH EXAMPLES-DIR
# STDERR-WRITER. Exit 77 means skipped.
set -euo pipefail

larder=$(realpath "$1") batch=$(realpath "$2") examples=$(realpath "$3") writer=$(realpath "$4")
library_message="stderr-writer: a message of a library"
pane=larder
. "$(dirname "$0")/tmux_pane.sh"
TERM_OF_TESTS=tmux-256color
infocmp "$TERM_OF_TESTS" >/dev/null 2>&1 || TERM_OF_TESTS=screen

# A double click of the left button at column $1, row $2: SGR reports of two
# presses and releases in one write, as a terminal sends them.
double_click() {
  local click=$'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"
  tm send-keys -t larder -l "$click$click"
}

# The 1-based column and row at which the screen shows the entry $1.
cell_of() {
  local LC_ALL=C.UTF-8 line before row=0
  while IFS= read -r line; do
    row=$((row + 1))
    if [[ $line == *" $1 "* ]]; then
      before=${line%%" $1 "*}
      echo "$((${#before} + 2)) $row"
      return
    fi
  done < <(tm capture-pane -p -t larder)
  fail "$1 is not on the screen"
}

# Waits for the picker's bar (black on cyan) on the entry $1.
wait_for_bar() {
  local tries
  for ((tries = 100; tries > 0; tries--)); do
    tm capture-pane -e -p -t larder | grep -qF -- $'\e[46m '"$1 " && return 0
    sleep 0.1
  done
  fail "the bar did not come to $1"
}

# The picker lists ".." and then the files sorted by name, two to a row; the
# position (0-based) of a file in that order.
position_of() {
  local names
  names=$( (cd "$1" && ls -1) | tr '[:lower:]' '[:upper:]' | LC_ALL=C sort)
  local index=1 name
  for name in $names; do
    [ "$name" = "$2" ] && {
      echo "$index"
      return
    }
    index=$((index + 1))
  done
  fail "$2 is not in $1"
}

# The drive the found line names, and the output options of the run (given
# to larder and to the larder-batch run it is compared with).
drive=C:
output_options=()

# Starts larder in a fresh copy of the examples (NAME [TERM [ROWS]]), with
# a copy of SUPPERS.TXT named $copy_as when that is set. The
# pane first prints a line of its own, so the shell's screen can be
# recognised afterwards; after the program it writes down the terminal modes
# and then the exit code (last, so the modes are in once the code is). A
# handler (not an ignore) of SIGINT keeps it alive after a Ctrl-C.
launch() {
  local dir=$work/$1 term=${2:-$TERM_OF_TESTS} rows=${3:-25}
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  cp -r "$examples" "$dir"
  [ -z "${copy_as:-}" ] || cp "$examples/SUPPERS.TXT" "$dir/$copy_as"
  tm kill-server 2>/dev/null || true
  # A server of its own for each run: kill-server returns before the old
  # server has gone, and a new session on its socket can meet it exiting.
  launches=$((${launches:-0} + 1))
  socket=$work/tmux.$launches.socket
  rm -f "$work/rc" "$work/stty"
  tm new-session -d -s larder -x 80 -y "$rows" \
    "trap true INT; cd '$dir'; echo 'shell screen before larder'; \
     env -u SSH_CONNECTION -u SSH_CLIENT -u SSH_TTY LANG=C.UTF-8 TERM=$term LD_PRELOAD='$writer' \
       ASAN_OPTIONS=\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0 \
       '$larder' ${output_options[*]};
     status=\$?; stty -a >'$work/stty'; echo \$status >'$work/rc'; exec sleep 600"
  tm set-option -t larder remain-on-exit on >/dev/null
}

# launch, then wait for the picker.
start() {
  launch "$@"
  wait_for "Select Qbook file by pressing Enter or by inputting the file name."
  wait_for "Press F1 to see a list of the sorting keys and features."
  wait_for "MEASURE.TXT"
}

# Types the export name and checks the report lines, then presses Enter and
# checks the program's end and the files against larder-batch's.
finish() {
  local dir=$work/$1 input=$2 export=$3
  shift 3
  wait_for "Found Input file $drive"
  screen_has "$input" || fail "the found line does not name $input"
  wait_for "Export File Name?"
  tm send-keys -t larder -l "$export"
  tm send-keys -t larder Enter
  wait_for "Finished"
  local line
  for line in "$@"; do
    screen_has "$line" || fail "no line \"$line\""
  done
  wait_for "Press ENTER to continue."
  tm send-keys -t larder Enter

  expect_status 0 "the program, after Enter,"

  grep -qw -- icanon "$work/stty" && grep -qw -- echo "$work/stty" ||
    fail "terminal modes not restored: $(cat "$work/stty")"
  local flags
  flags=$(tm display-message -p -t larder \
    '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag}')
  [ "$flags" = "0 1 0 0 0" ] ||
    fail "terminal not restored (alternate screen, cursor, mouse modes): $flags"
  screen_has "shell screen before larder" || fail "the shell's screen did not come back"
  screen_has "Finished" && fail "the program's screen is still shown"

  # The same conversion by larder-batch in another copy gives the same files.
  local reference=$work/$1.batch
  rm -rf "$reference"
  cp -r "$examples" "$reference"
  [ -e "$reference/$input" ] || cp "$examples/SUPPERS.TXT" "$reference/$input"
  (cd "$reference" && "$batch" "${output_options[@]}" "$input" "$export" >/dev/null) ||
    fail "larder-batch failed"
  [ -s "$dir/$export" ] || fail "no export file $export"
  local file
  for file in "$reference"/*; do
    cmp -s "$file" "$dir/$(basename "$file")" || fail "$(basename "$file") differs from larder-batch's"
  done
  [ "$(ls "$dir")" = "$(ls "$reference")" ] || fail "files differ: $(ls "$dir") / $(ls "$reference")"
}

# With the keys: Down moves a row (two entries), Right one entry, Enter chooses.
# The library's message, written a second after the start, waits until the
# end.
start keys
sleep 1.5
screen_has "$library_message" && fail "a library's message landed on the screen"
at=$(position_of "$work/keys" SUPPERS.TXT)
for ((i = 0; i < at / 2; i++)); do tm send-keys -t larder Down; done
((at % 2 == 1)) && tm send-keys -t larder Right
tm send-keys -t larder Enter
finish keys SUPPERS.TXT suppers.mmf "Recipe processed 4" "Look at file ERRORS.TXT" \
  "Created file TEXTONLY.TXT" "Created file TOOLONG.TXT"
screen_has "$library_message" || fail "the library's message was lost"

# With the mouse: a double click on the third entry (the first click moves
# the bar there, the second chooses) converts that file; the terminal reports
# the buttons only, not motion.
copy_as=CAKES.TXT start mouse
at=$(position_of "$work/mouse" CAKES.TXT)
[ "$at" = 2 ] || fail "CAKES.TXT is not the third entry"
modes=$(tm display-message -p -t larder \
  '#{mouse_all_flag} #{mouse_button_flag} #{mouse_standard_flag} #{mouse_sgr_flag}')
[ "$modes" = "0 0 1 1" ] || fail "mouse modes while the picker runs (1003, 1002, 1000, 1006): $modes"
wait_for_bar ..
read -r column row < <(cell_of CAKES.TXT)
double_click "$column" "$row"
finish mouse CAKES.TXT cakes.mmf "Recipe processed 4" "Look at file ERRORS.TXT" \
  "Created file TEXTONLY.TXT" "Created file TOOLONG.TXT"

# A start directory where a file's DOS path could pass the picker's 80 characters is
# drive D:. Alt-B there stays (the help screen shows that it was read), C:\
# lists the host's root, D: the start directory again, and a typed name
# converts there.
deep=deep/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH
start "$deep"
screen_has 'D:\*.*' || fail "the deep start directory is not D:\\"
tm send-keys -t larder M-b F1
wait_for "sort alphabetically by file Name"
tm send-keys -t larder Escape
wait_for "Select Qbook file by pressing Enter"
wait_for 'D:\*.*'
tm send-keys -t larder -l 'C:\'
tm send-keys -t larder Enter
wait_for 'C:\*.*'
screen_has " ETC " || fail "C:\\ does not list the host's root"
tm send-keys -t larder -l 'D:'
tm send-keys -t larder Enter
wait_for 'D:\*.*'
tm send-keys -t larder -l SUPPERS.TXT
tm send-keys -t larder Enter
drive='D:\SUPPERS.TXT'
finish "$deep" SUPPERS.TXT suppers.mmf "Recipe processed 4"
drive=C:

# With the output options, --strict among them, on a collection with accented
# letters: the records end in "-----", the export and the log are UTF-8, the
# side files keep their code page 437 bytes, and the files are those of
# larder-batch with the same options.
all_examples=$examples
examples=$work/accented
cp -r "$all_examples" "$examples"
printf '%s\r\n' "-Begin Recipe Export-" $'Title: Caf\x82 au lait' "Keywords: Drinks" \
  $'1 c caf\x82' "2 c milk" "" "Heat the milk." "-End Recipe Export-" \
  "-Begin Recipe Export-" $'Title: Pi\xa4a' "Keywords: Fruit" "Cut the pineapple." \
  "-End Recipe Export-" >"$examples/CAFE.TXT"
output_options=(--end-line=short --charset=utf-8 --strict)
start options
tm send-keys -t larder -l CAFE.TXT
tm send-keys -t larder Enter
finish options CAFE.TXT cafe.mmf "Recipe processed 2" "Look at file ERRORS.TXT"
grep -qF $'     Title: Caf\xc3\xa9 au lait\r' "$work/options/cafe.mmf" || fail "the title is not UTF-8"
[ "$(tail -n 1 "$work/options/cafe.mmf")" = $'-----\r' ] || fail "the record does not end in -----"
[ "$(sed -n 2p "$work/options/cafe.mmf")" = $'\r' ] || fail "--strict: the separator line is not empty"
grep -qF $'Pi\xc3\xb1a' "$work/options/ERRORS.TXT" || fail "ERRORS.TXT is not UTF-8"
grep -qF $'Title: Pi\xa4a\r' "$work/options/TEXTONLY.TXT" || fail "TEXTONLY.TXT is not code page 437"
output_options=()
examples=$all_examples

# In an 80 x 24 terminal (the default size of many terminal programs) the
# screen has 24 rows, and the run is the same.
start rows24 "$TERM_OF_TESTS" 24
screen_has "too small" && fail "a notice in an 80 x 24 terminal"
tm send-keys -t larder -l "SUPPERS.TXT"
tm send-keys -t larder Enter
finish rows24 SUPPERS.TXT suppers.mmf "Recipe processed 4" "Look at file ERRORS.TXT"

# At 80 x 23 a notice asks for 80 x 24 and says how to leave; Ctrl-C leaves
# with the terminal restored and nothing written.
launch small "$TERM_OF_TESTS" 23
wait_for "The terminal is too small: 80 x 23."
screen_has "Please enlarge it to 80 x 24." || fail "the notice does not ask for 80 x 24"
screen_has "Or press Ctrl-C to leave." || fail "the notice does not say how to leave"
tm send-keys -t larder C-c
expect_status 130 "larder at the notice, after Ctrl-C,"
screen_has "shell screen before larder" || fail "the shell's screen did not come back"
[ "$(ls "$work/small")" = "$(ls "$examples")" ] || fail "files written at the notice: $(ls "$work/small")"

# Started at 80 x 23, larder starts once the terminal is made 80 x 24, and
# the run is the same. Keys typed at the notice, at the start and when the
# terminal is made too small again, are dropped: the picker is as it was,
# with no name box, and the name typed next is the one converted.
launch grown "$TERM_OF_TESTS" 23
wait_for "Please enlarge it to 80 x 24."
tm send-keys -t larder x y Enter
tm resize-window -t larder -x 80 -y 24
wait_for "Select Qbook file by pressing Enter or by inputting the file name."
wait_for "MEASURE.TXT"
picker=$(tm capture-pane -e -p -t larder)
tm resize-window -t larder -x 80 -y 23
wait_for "The terminal is too small: 80 x 23."
tm send-keys -t larder x y Enter
tm resize-window -t larder -x 80 -y 24
for ((tries = 100; tries > 0; tries--)); do
  [ "$(tm capture-pane -e -p -t larder)" = "$picker" ] && break
  sleep 0.1
done
[ "$tries" -gt 0 ] || fail "the picker did not come back as it was"
tm send-keys -t larder -l "SUPPERS.TXT"
tm send-keys -t larder Enter
finish grown SUPPERS.TXT suppers.mmf "Recipe processed 4" "Look at file ERRORS.TXT"

# Ctrl-C while the conversion waits for more of its input (a pipe whose
# writer stays) stops it at once: the terminal is restored, the status is
# 130, and the files hold every recipe read before, as larder-batch writes
# them. The lines after the recipes are more than a pipe holds, so once the
# writer has written them all the program has read every recipe.
launch stopped
wait_for "MEASURE.TXT"
mkfifo "$work/stopped/SLOW.TXT"
printf 'A line between the recipes.\r\n%.0s' $(seq 12000) >"$work/between.txt"
(
  exec 3>"$work/stopped/SLOW.TXT"
  cat "$examples/SUPPERS.TXT" "$work/between.txt" >&3
  touch "$work/stopped.read"
  exec sleep 600
) &
writer_pid=$!
tm send-keys -t larder -l "SLOW.TXT"
tm send-keys -t larder Enter
wait_for "Export File Name?"
tm send-keys -t larder -l "slow.mmf"
tm send-keys -t larder Enter
for ((tries = 100; tries > 0; tries--)); do
  [ -e "$work/stopped.read" ] && break
  sleep 0.1
done
[ -e "$work/stopped.read" ] || fail "the conversion did not read its input"
tm send-keys -t larder C-c
expect_status 130 "the conversion, after Ctrl-C,"
kill "$writer_pid" 2>/dev/null || true
grep -qw -- icanon "$work/stty" && grep -qw -- echo "$work/stty" ||
  fail "terminal modes not restored: $(cat "$work/stty")"
screen_has "shell screen before larder" || fail "the shell's screen did not come back"
reference=$work/stopped.batch
rm -rf "$reference"
cp -r "$examples" "$reference"
(cd "$reference" && "$batch" SUPPERS.TXT slow.mmf >/dev/null) || fail "larder-batch failed"
for file in slow.mmf QB2COL.TXT TEXTONLY.TXT TOOLONG.TXT ERRORS.TXT; do
  cmp -s "$work/stopped/$file" "$reference/$file" || fail "$file differs from larder-batch's"
done

# On a terminal without an alternate screen, what stays on it after the end
# is the program's last screen: cleared, white on black.
start plain vt100
tm send-keys -t larder -l "BAKING.TXT"
tm send-keys -t larder Enter
wait_for "Export File Name?"
tm send-keys -t larder -l "plain.mmf"
tm send-keys -t larder Enter
wait_for "Press ENTER to continue."
tm send-keys -t larder Enter
expect_status 0 "the program, after Enter,"
screen_has "Finished" && fail "the last screen was not shown cleared"
[ -s "$work/plain/plain.mmf" ] || fail "no export file plain.mmf"

echo "PASS: larder in tmux"
