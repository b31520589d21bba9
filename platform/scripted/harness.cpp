/*
 * Builds input scripts as lists of steps, runs a program against one on a freshly reset machine,
 * and reads and prints the screens that result. The Script methods only append steps; run() puts
 * the list in the shared backend state, calls the program, and turns the exceptions that end it
 * into fields of the result. That state is replaced before and after each run, so one run's steps
 * and output do not reach the next.
 */
#include "platform/scripted/harness.h"

#include "platform/cp437.h"
#include "platform/internal.h"
#include "platform/scripted/backend.h"

#include <string_view>
#include <utility>

namespace scripted {

namespace {

// The BIOS scan code of a printable character on a US keyboard, 0 for others.
std::uint8_t scan_of(char c) {
  struct Row {
    std::uint8_t first_scan;
    std::string_view plain, shifted;
  };
  // Each row lists neighbouring keys in scan code order, so a key's place in its string is its
  // distance from first_scan. The plain and shifted strings must stay aligned: 'S' is at index 1
  // of the shifted row that starts at 0x1E, which gives 0x1F, the same as 's'.
  static constexpr Row rows[] = {
      {0x02, "1234567890-=", "!@#$%^&*()_+"},
      {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
      {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
      {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
      {0x39, " ", ""},
  };
  for (const Row& row : rows) {
    for (std::string_view keys : {row.plain, row.shifted}) {
      if (const auto at = keys.find(c); at != std::string_view::npos)
        return static_cast<std::uint8_t>(row.first_scan + at);
    }
  }
  return 0;
}

} // namespace

Script& Script::key(std::uint8_t character, std::uint8_t scan) {
  Step step;
  step.kind = Step::Kind::key;
  step.character = character;
  step.scan = scan;
  steps_.push_back(step);
  return *this;
}

Script& Script::ext(std::uint8_t scan) {
  // Character 0 makes read_key() hand out the scan code on its next call.
  return key(0, scan);
}

Script& Script::text(std::string_view text) {
  // A character missing from the scan table is still typed, with scan code 0.
  for (const char c : text) key(static_cast<std::uint8_t>(c), scan_of(c));
  return *this;
}

Script& Script::line(std::string_view text) {
  return this->text(text).enter();
}

Script& Script::enter() {
  return key(0x0D, 0x1C);
}

Script& Script::esc() {
  return key(0x1B, 0x01);
}

Script& Script::backspace() {
  return key(0x08, 0x0E);
}

Script& Script::pointer(int column, int row, std::uint8_t buttons) {
  Step step;
  step.kind = Step::Kind::mouse;
  step.column = column;
  step.row = row;
  step.buttons = buttons;
  steps_.push_back(step);
  return *this;
}

Script& Script::press(std::uint8_t buttons) {
  return pointer(0, 0, buttons);
}

Script& Script::release() {
  return pointer(0, 0, 0);
}

Script& Script::click(std::uint8_t buttons) {
  return press(buttons).release();
}

Script& Script::click_at(int column, int row, std::uint8_t buttons) {
  // The release names no cell, so the button goes up where it went down.
  return pointer(column, row, buttons).release();
}

Script& Script::double_click_at(int column, int row) {
  return click_at(column, row).click_at(column, row);
}

namespace {

Step wheel_step(int notches) {
  Step step;
  step.kind = Step::Kind::mouse;
  step.wheel = notches;
  return step;
}

} // namespace

Script& Script::wheel_up() {
  steps_.push_back(wheel_step(-1));
  return *this;
}

Script& Script::wheel_down() {
  steps_.push_back(wheel_step(1));
  return *this;
}

Script& Script::wait(int milliseconds) {
  Step step;
  step.kind = Step::Kind::wait;
  step.milliseconds = milliseconds;
  steps_.push_back(step);
  return *this;
}

Script& Script::look(std::function<void()> check) {
  Step step;
  step.kind = Step::Kind::look;
  step.look = std::move(check);
  steps_.push_back(std::move(step));
  return *this;
}

namespace {

// The byte of a cell (0 character, 1 attribute); 0 outside the screen.
std::uint8_t cell_byte(const Screen& screen, int row, int column, int which) {
  // Rows and columns are 1-based here. Row 2, column 3, attribute gives ((2 - 1) * 80 + 3 - 1) * 2
  // + 1 = 165.
  if (row < 1 || row > screen.rows || column < 1 || column > 80) return 0;
  const auto at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + which);
  // A screen that was never filled has 25 rows but no cells, so the size is checked as well.
  return at < screen.cells.size() ? screen.cells[at] : 0;
}

} // namespace

std::uint8_t Screen::character(int row, int column) const {
  return cell_byte(*this, row, column, 0);
}

std::uint8_t Screen::attribute(int row, int column) const {
  return cell_byte(*this, row, column, 1);
}

std::string Screen::text(int row, int column, int length) const {
  std::string text;
  // The text stops at column 80 and does not run on into the next row: 10 characters asked for at
  // column 78 give 3.
  for (int c = column; c < column + length && c <= 80; ++c)
    text += static_cast<char>(character(row, c));
  return text;
}

std::string Screen::row_text(int row) const {
  return text(row, 1, 80);
}

std::string Screen::dump() const {
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    // Only characters count here, so coloured blanks at the end of a row go too. A row of blanks
    // ends with last at 0 and prints as an empty line.
    int last = 80;
    while (last >= 1 && (character(row, last) == ' ' || character(row, last) == 0)) --last;
    for (int column = 1; column <= last; ++column)
      out += platform::cp437_to_utf8(character(row, column));
    out += '\n';
  }
  return out;
}

Result run(const std::function<void()>& program, const Script& script,
           const platform::MachineConfig& config) {
  using namespace backend;
  State& s = state();
  s = State{};
  s.steps = script.steps();
  platform::reset_machine(config);
  // Only the two backend exceptions are turned into results. Anything else the program throws
  // leaves run() and reaches the test, and the next run clears the state left behind.
  try {
    program();
  } catch (const ProgramEnd& end) {
    s.result.exit_code = end.code;
  } catch (const ScriptRanOut&) {
    s.result.script_ran_out = true;
  }
  // This and the next two steps still change the backend state, so they come before the result is
  // moved out of it.
  platform::write_out_standard_output(); // what a program that returned still held
  end_tone();
  // Brings s.shown up to date with video memory, for a program that wrote to the screen after its
  // last input or delay.
  platform::present_screen();
  Result result = std::move(s.result);
  result.final_screen = s.shown;
  result.elapsed_ms = s.now;
  constexpr std::string_view report = "Runtime error ";
  // The last report in the text counts, taken without its line end. In "x\nRuntime error 101 at
  // A:5.\n" it starts at 2 and the line ends at 27, so 25 characters are kept; with no line end
  // the rest of the text is taken.
  if (const auto at = result.standard_error.rfind(report); at != std::string::npos) {
    const auto end = result.standard_error.find('\n', at);
    result.error_report =
        result.standard_error.substr(at, end == std::string::npos ? end : end - at);
  }
  // Also destroys the look callbacks of the script's copied steps, with whatever they captured.
  s = State{};
  return result;
}

std::string describe(const Result& result) {
  std::string out;
  // Tested first because the exit code is still -1 when the script runs out, which would otherwise
  // read as a plain return.
  if (result.script_ran_out)
    out += "The script ran out while the program waited for input.\n";
  else if (result.exit_code < 0)
    out += "The program returned without exiting.\n";
  else
    out += "The program ended with exit code " + std::to_string(result.exit_code) + ".\n";
  if (!result.error_report.empty()) out += result.error_report + "\n";
  out += std::to_string(result.snapshots.size()) + " input steps taken, " +
         std::to_string(result.elapsed_ms) + " ms of virtual time.\n";
  if (!result.standard_output.empty()) out += "Standard output:\n" + result.standard_output;
  if (!result.standard_error.empty()) out += "Standard error:\n" + result.standard_error;
  const Screen& screen = result.final_screen;
  // The cursor is kept 0-based; adding 1 gives the numbering that scripts and cell reads use.
  out += "Last screen (cursor at row " + std::to_string(screen.cursor_row + 1) + ", column " +
         std::to_string(screen.cursor_column + 1) + (screen.cursor_visible ? "" : ", hidden") +
         "):\n";
  const std::string rule(80, '-');
  out += rule + "\n" + screen.dump() + rule + "\n";
  return out;
}

} // namespace scripted
