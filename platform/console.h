// The console of the run time: a window on the text screen with a text and a
// background colour, into which lines are written (wrapping at the window's
// right edge and scrolling inside it) and from which lines are read with echo.
// It writes into the same video memory as the direct screen writes.
//
// A program without a screen (the batch converter) switches the console's
// output to standard output; the same calls then write plain lines there.
#pragma once

#include "platform/short_string.h"
#include "platform/text_file.h"

#include <string_view>

namespace platform::console {

// Confines writing, clearing and scrolling to the rectangle (1-based screen
// columns and rows, bounds included) and puts the cursor at its top left. A
// bottom below the screen's last row is held to the last row (a window of
// rows 1 to 25 on a 24-row screen is the whole screen); a rectangle off the
// screen otherwise, or upside down, is ignored.
void window(int left, int top, int right, int bottom);
// 0 to 15, plus 128 for blink.
void text_color(int colour);
// 0 to 7.
void text_background(int colour);
// Fills the window with blanks in the current colours; cursor to its top left.
void clear_window();
// Window-relative cursor column and row.
int where_x();
int where_y();
// The window's bottom row as a 1-based screen row: the screen's last row until
// a smaller window is set.
int window_bottom();

// Writes at the cursor. Bytes 7 (beep: 800 Hz for 100 ms), 8 (back one
// column), 10 (next line) and 13 (first column) act as on the DOS console;
// every other byte is shown as its code page 437 glyph. A failed write to
// standard output is run-time error 101.
void write(std::string_view text, Location at = Location::current());
void write_line(std::string_view text = {}, Location at = Location::current());

// Reads a line typed at the keyboard (echoed, Backspace erases the last
// character, Esc the whole line, Enter ends and moves to the next line), at
// most 255 characters, cut to the field. Extended and other control keys are
// ignored.
int read_line(char* field, int max, Location at = Location::current());
template <int N> void read_line(Str<N>& line, Location at = Location::current()) {
  line.len = static_cast<std::uint8_t>(read_line(line.data, N, at));
}

// Writes out the console output that is held for standard output, which is
// written in blocks (a failure is run-time error 101). Reading a line, a read
// of a file that waits for its input (a pipe), every way out of the program
// and a run-time error report do it by themselves; a program calls it where
// its output must be out before it goes on.
void flush(Location at = Location::current());

// Sends console output to the process's standard output instead of the
// screen: lines end with LF, and every byte of the text is written as its
// code page 437 glyph in UTF-8, control bytes and 7Fh included, so no text
// can act on the terminal.
void use_standard_output();

} // namespace platform::console
