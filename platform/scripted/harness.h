// The scripted backend: runs a whole program (or one module) in-process on a
// virtual PC with a script of input steps, a virtual clock, a tone log and a
// snapshot of the screen each time the program takes input.
//
// The script is the user. Its steps are taken one at a time, each when the
// program asks for input (a key read, or a key test that finds the buffer
// empty), and a snapshot of the screen is kept each time. While the program is
// busy in a delay the user types nothing, but a step that only lets mouse
// buttons go is taken then, so a click ends during the pause that follows it.
// A wait step holds the next step back until that much virtual time has
// passed since the step before it; a look step lets the test check things
// while the program waits for input. Key tests and delays advance the clock;
// nothing really sleeps.
//
// The run ends when the program exits (or fails with a run-time error), when
// it returns, or when it waits for input the script does not hold: a key read
// with the script done, or 10 seconds of virtual time spent polling for keys.
// Program end travels as an exception that is no std::exception; program code
// must not catch everything (catch (...)) around input, delays or exits.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scripted {

// BIOS scan codes of the extended keys most tests use.
enum Scan : std::uint8_t {
  scan_f1 = 0x3B,
  scan_f2 = 0x3C,
  scan_f10 = 0x44,
  scan_home = 0x47,
  scan_up = 0x48,
  scan_pgup = 0x49,
  scan_left = 0x4B,
  scan_right = 0x4D,
  scan_end = 0x4F,
  scan_down = 0x50,
  scan_pgdn = 0x51,
  scan_ins = 0x52,
  scan_del = 0x53,
  scan_ctrl_left = 0x73,
  scan_ctrl_right = 0x74,
  scan_ctrl_end = 0x75,
  scan_ctrl_pgdn = 0x76,
  scan_ctrl_home = 0x77,
  scan_ctrl_pgup = 0x84,
  scan_alt_b = 0x30,
  scan_alt_c = 0x2E,
  scan_alt_d = 0x20,
  scan_alt_z = 0x2C,
};

struct Step {
  enum class Kind { key, mouse, wait, look };
  Kind kind = Kind::key;
  std::uint8_t character = 0, scan = 0; // key
  int column = 0, row = 0;              // mouse: the pointer's cell, 1-based; 0 where it is
  std::uint8_t buttons = 0;             // mouse: buttons held after the step
  int wheel = 0;                        // mouse: notches turned (negative up); buttons stay
  int milliseconds = 0;                 // wait: virtual time passes with no input
  std::function<void()> look;           // look: what the test checks meanwhile
};

// A script of input, built step by step:
//   Script().text("out.mmf").enter().ext(scan_f1).click_at(30, 8)
// Mouse cells are 1-based screen columns and rows, as the programs count them.
class Script {
public:
  Script& key(std::uint8_t character, std::uint8_t scan = 0);
  Script& ext(std::uint8_t scan);      // an extended key: 0 then the scan code
  Script& text(std::string_view text); // printable characters, one key each
  Script& line(std::string_view text); // text, then Enter
  Script& enter();
  Script& esc();
  Script& backspace();
  // The pointer moves to the cell with these buttons held.
  Script& pointer(int column, int row, std::uint8_t buttons = 0);
  Script& press(std::uint8_t buttons = 1); // buttons go down where the pointer is
  Script& release();                       // all buttons up
  Script& click(std::uint8_t buttons = 1); // press, then release
  Script& click_at(int column, int row, std::uint8_t buttons = 1);
  Script& double_click_at(int column, int row); // two left clicks on the cell
  Script& wheel_up();
  Script& wheel_down();
  Script& wait(int milliseconds);
  // Runs check when the program next asks for input (the test looks at the
  // files or the host while the program waits), then goes on with the script.
  Script& look(std::function<void()> check);
  const std::vector<Step>& steps() const { return steps_; }

private:
  std::vector<Step> steps_;
};

// One screen as the user saw it.
struct Screen {
  int rows = 25;
  std::vector<std::uint8_t> cells;       // rows × 80 × (character, attribute)
  int cursor_row = 0, cursor_column = 0; // 0-based
  bool cursor_visible = true;
  int cursor_start = 6, cursor_end = 7;

  // 1-based row and column, as the programs count them.
  std::uint8_t character(int row, int column) const;
  std::uint8_t attribute(int row, int column) const;
  // The characters of a row (80 bytes, code page 437) or a part of it.
  std::string row_text(int row) const;
  std::string text(int row, int column, int length) const;
  // The whole screen as text, one line per row, trailing blanks removed;
  // code page 437 glyphs shown as UTF-8.
  std::string dump() const;
};

struct Tone {
  std::uint64_t start_ms = 0;
  int hertz = 0;
  std::uint64_t length_ms = 0;
};

struct Result {
  int exit_code = -1;            // -1: the program returned without exiting
  std::string error_report;      // "Runtime error N at FILE:LINE." when one ended it
  bool script_ran_out = false;   // the program waited for input the script did not hold
  std::vector<Screen> snapshots; // one each time the program took a scripted input step
  Screen final_screen;           // the screen when the program ended
  std::vector<Tone> tones;       // every tone, in order, with its start and length
  std::uint64_t elapsed_ms = 0;  // virtual time at the end
  std::string standard_output;   // what went to standard output
  std::string standard_error;
};

// Resets the machine with config, then runs program with the script. The
// program's exit (or run-time error) ends the run and fills the result; a
// program that waits for input when the script is done ends the run with
// script_ran_out set and the last screen in final_screen.
Result run(const std::function<void()>& program, const Script& script = {},
           const platform::MachineConfig& config = {});

// Prints the screen into a test failure message.
std::string describe(const Result& result);

} // namespace scripted
