#!/usr/bin/env bash
# A resize during a long conversion is answered before the conversion ends:
# the real larder binary in tmux converts an export that a writer feeds it
# through a FIFO, in parts, so the conversion is still running, waiting for
# the next part, whenever the test looks. Made too small, the window shows the
# notice once the next records are converted; the keys typed at it are
# dropped; made large again, it shows the screen of the conversion as it
# stands. The files written are those of larder-batch on the same export.
# Usage: shell_larder_resize_tmux.sh PATH-TO-LARDER PATH-TO-LARDER-BATCH
# EXAMPLES-DIR. Exit 77 means skipped.
set -euo pipefail

larder=$(realpath "$1") batch=$(realpath "$2") examples=$(realpath "$3")
pane=larder
. "$(dirname "$0")/tmux_pane.sh"
type=tmux-256color
infocmp "$type" >/dev/null 2>&1 || type=screen

dir=$work/run
cp -r "$examples" "$dir"
mkfifo "$dir/LARGE.TXT"
# The export: a large first part, then one copy of SUPPERS.TXT after each
# resize; the writer ends it when told.
for ((i = 0; i < 500; i++)); do cat "$examples/SUPPERS.TXT"; done >"$work/part1.txt"
cp "$examples/SUPPERS.TXT" "$work/part2.txt"
cp "$examples/SUPPERS.TXT" "$work/part3.txt"
(
  exec 3>"$dir/LARGE.TXT"
  for step in part1 part2 part3 end; do
    while [ ! -e "$work/$step" ]; do sleep 0.05; done
    [ "$step" = end ] || cat "$work/$step.txt" >&3
  done
) &
writer=$!
trap 'kill "$writer" 2>/dev/null || true; cleanup' EXIT

# Resizes the window to 80 x $1 and waits until the terminal has the size,
# which signals the program at once.
resize() {
  local tty tries
  tty=$(tm display-message -p -t larder '#{pane_tty}')
  tm resize-window -t larder -x 80 -y "$1"
  for ((tries = 100; tries > 0; tries--)); do
    [ "$(stty -F "$tty" size)" = "$1 80" ] && return 0
    sleep 0.05
  done
  fail "the terminal did not become 80 x $1"
}

tm new-session -d -s larder -x 80 -y 25 \
  "cd '$dir'; env -u SSH_CONNECTION -u SSH_CLIENT -u SSH_TTY LANG=C.UTF-8 TERM=$type '$larder'; \
   echo \$? >'$work/rc'; exec sleep 600"
wait_for "Select Qbook file by pressing Enter or by inputting the file name."
tm send-keys -t larder -l LARGE.TXT
tm send-keys -t larder Enter
wait_for "Export File Name?"
tm send-keys -t larder -l large.mmf
tm send-keys -t larder Enter
touch "$work/part1"

resize 23
touch "$work/part2"
wait_for "The terminal is too small: 80 x 23."
# Typed at the notice: dropped, so none of it reaches the prompt of the end.
tm send-keys -t larder x y z Enter

resize 25
touch "$work/part3"
for ((tries = 100; tries > 0; tries--)); do
  ! screen_has "too small" && screen_has "Recipe processed" && break
  sleep 0.1
done
((tries > 0)) || fail "the screen did not come back after the resize"
screen_has "Finished" && fail "the screen came back only once the conversion had ended"
kill -0 "$writer" 2>/dev/null || fail "the export had ended before the screen came back"

# The end: the writer closes the FIFO.
touch "$work/end"
wait "$writer" || fail "the writer of the export failed"
wait_for "Press ENTER to continue."
tm send-keys -t larder q
wait_for "Press ENTER to continue. q"
screen_has "continue. xyzq" && fail "the keys typed at the notice reached the prompt"
tm send-keys -t larder Enter
expect_status 0 "larder, after Enter,"

reference=$work/reference
cp -r "$examples" "$reference"
cat "$work"/part[123].txt >"$reference/LARGE.TXT"
(cd "$reference" && "$batch" LARGE.TXT large.mmf >/dev/null) || fail "larder-batch failed"
for file in "$reference"/*; do
  name=$(basename "$file")
  [ "$name" = LARGE.TXT ] && continue
  cmp -s "$file" "$dir/$name" || fail "$name differs from larder-batch's"
done
echo "PASS: a resize during a conversion"
