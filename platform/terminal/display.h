// The terminal as the PC's text screen, through ncursesw: code page 437
// glyphs, the 16 foreground and 8 background colours with blink, the BIOS
// cursor; only changed cells are sent. The screen sits in the terminal's
// top-left corner; a terminal too small for it shows a notice instead.
//
// The terminal is the controlling one (/dev/tty), so redirected standard
// streams do not disturb it. Its modes: keys one at a time without echo,
// Ctrl-C and Ctrl-Z as signals, Ctrl-S and Ctrl-Q as keys, and once the
// program asks for the mouse, xterm mouse reports of the buttons and the
// wheel (not of motion) in SGR form. While the screen is on the terminal, standard error is held
// off it (held_errors).
#pragma once

#include "platform/host.h"
#include "platform/terminal/keys.h"

#include <csignal>
#include <cstdint>

namespace terminal::display {

// Holds off, while it lives, the signals whose handlers write to the
// terminal, so they never cut into a sequence being written.
struct QuietSignals {
  sigset_t old;
  QuietSignals();
  ~QuietSignals();
  QuietSignals(const QuietSignals&) = delete;
  QuietSignals& operator=(const QuietSignals&) = delete;
};

// The fewest rows of a text screen: 80 x 24 is the smallest terminal that
// shows one.
inline constexpr int fewest_rows = 24;

// The rows of text screen that the terminal's present size fits: 24 when it
// has exactly 24 rows and at least 80 columns, 25 with more rows, 0 when it
// is smaller than 80 x 24; 25 without a terminal (or one of unknown size).
int fitting_rows();

// Sets the terminal up on the first call; false when there is none (no
// controlling terminal, or a terminal type that cannot address the cursor).
bool start();
bool started();
// After start() failed: there is a terminal, but of a type (TERM) that curses
// does not know or that cannot address the cursor.
bool type_unusable();
int input_fd();

// Shows rows × 80 cells of (character, attribute) and the cursor.
void show(const std::uint8_t* cells, int rows, const host::CursorState& cursor);
// The screen cannot be shown at the terminal's present size.
bool too_small();
// Shows, until the next show(), the notice that the terminal is too small
// for a screen of `rows` rows.
void show_notice(int rows);

// Takes in the terminal's new size; the next show() or repaint() paints
// everything again.
void resized();
// After the process was stopped: the program's modes again, and the same
// as resized().
void resume();
// Paints the last screen shown (or the notice) again, whole.
void repaint();

// From now on the terminal reports the mouse (now, or when it is set up).
void enable_mouse();

// The terminal's present size.
keys::TerminalSize size();

// The next key or report from the terminal, waiting at most timeout_ms.
keys::Token read_token(int timeout_ms);
// The terminfo name of a key code, for keys::decode.
const char* key_name(int code);

// Rings the terminal bell (the controlling terminal's, or standard output
// when that is one).
void bell();

// Puts the terminal back as it was. stop() is the normal way; leave_screen()
// is safe in a signal handler and undone by resume().
void stop();
void leave_screen();

} // namespace terminal::display
