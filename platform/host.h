// The host seam: the screen and input of the terminal, the clock, the
// speaker, the standard output and error streams and the way out of the
// program. Exactly one backend defines them, chosen at link time:
// platform/terminal for the programs, platform/scripted for the tests,
// platform/headless for the batch converter. Files are not part of the seam:
// the platform layer's own file code (text_file, dos, file_identity) works on
// the host's file system under every backend.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

struct CursorState {
  int row = 0; // 0-based screen row and column
  int column = 0;
  bool visible = true;
  int start_line = 6; // scan lines of the cursor shape (of an 8-line cell)
  int end_line = 7;
};

// The rows of text screen the host shows, fixed when first asked: 25, or 24
// on a terminal of exactly 24 rows (and at least 80 columns), where nothing
// the programs draw needs the always black row 25. A terminal smaller than
// 80 x 24 makes the first call wait until it is large enough.
int screen_rows();

// Shows the screen: rows × 80 cells of (character, attribute) bytes.
void present(const std::uint8_t* cells, int rows, const CursorState& cursor);

struct InputEvent {
  enum class Kind { key, mouse };
  Kind kind = Kind::key;
  std::uint8_t character = 0; // key: ASCII code, 0 for an extended key
  std::uint8_t scan = 0;      // key: scan code (the extended code when character is 0)
  // mouse: the cell of the pointer (0-based); negative: where it was. A
  // terminal reports the mouse at the cells its buttons act on.
  int column = -1, row = -1;
  std::uint8_t buttons = 0; // mouse: buttons held after the event (bit 0 left, bit 1 right)
  int wheel = 0;            // mouse: wheel notches turned, negative away from the user (up)
};

// Waits up to timeout_ms (negative: without limit) for the next input event.
// Returns false when none came in time. A timeout of 0 asks only for input
// that has already arrived (the machine takes it in after a delay).
bool wait_input(int timeout_ms, InputEvent& event);

// The wait of a key poll, which the program repeats at once when no input
// came: only input can change what it finds. A terminal blocks until input
// or a signal comes, or for poll_ms while a tone sounds (the program may be
// timing it); a backend with a virtual clock lets poll_ms of it pass.
// Returns false when no input came.
bool wait_input_polling(int poll_ms, InputEvent& event);

// The program has reset the mouse driver: from now on the host follows the
// mouse (until then a terminal's mouse modes stay off, so the user can
// select text with the mouse).
void enable_mouse();

// Milliseconds since some fixed start, and sleeping (virtual in tests).
std::uint64_t now_ms();
void sleep_ms(int milliseconds);

// The speaker: a tone of hertz until silence().
void tone(int hertz);
void silence();

// The process's standard output and error. Return false when the write
// failed.
bool write_standard_output(std::string_view text);
bool write_standard_error(std::string_view text);

// Puts the host back as it was (terminal modes, sound) before the program
// ends or an error report is printed. Safe to call more than once.
void restore();

// Ends the program with the exit code; restore() has been called.
[[noreturn]] void leave(int code);

// Ends the program as killed by the signal (a shell sees status 128 + the
// signal); restore() has been called.
[[noreturn]] void leave_by_signal(int signal);

} // namespace host
