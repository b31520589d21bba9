// The greeter program, run whole on the scripted machine.
#include "greeter/greeter.h"
#include "platform/scripted/harness.h"
#include "shell/dialogue/dialogue.h"

#include "console_rows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Screen positions from 1, as text() takes them: the window covers columns 3 to 76 and, from row 2
// on, the rows down to 23.
constexpr int inner_left = 3, inner_top = 2, inner_width = 74;
constexpr std::uint8_t inner_attribute = 0x02;  // green on black
constexpr std::uint8_t border_attribute = 0x41; // blue on red
constexpr std::uint8_t blank_attribute = 0x0F;  // white on black

// The tune as it is composed: one phrase with a high or a low ending, a middle
// section, and the phrase once more from its second note, its eighth note
// broken into a quick turn, with the low ending.
std::vector<greeter::Note> composed_melody() {
  // Each note is a frequency in hertz and a length in milliseconds. The phrase has 12 notes and
  // lasts 3,600 ms; either ending adds 3 notes and 1,200 ms.
  const std::vector<greeter::Note> phrase = {{988, 300},  {988, 300},  {1047, 300}, {1175, 300},
                                             {1175, 300}, {1047, 300}, {988, 300},  {880, 300},
                                             {784, 300},  {784, 300},  {880, 300},  {988, 300}};
  const std::vector<greeter::Note> high_ending = {{988, 450}, {880, 150}, {880, 600}};
  const std::vector<greeter::Note> low_ending = {{880, 450}, {784, 150}, {784, 600}};
  const std::vector<greeter::Note> middle = {
      {880, 300},  {880, 300}, {988, 300}, {784, 300}, {880, 300}, {988, 150},
      {1047, 150}, {988, 300}, {784, 300}, {880, 300}, {988, 150}, {1047, 150},
      {988, 300},  {880, 300}, {784, 300}, {880, 300}, {587, 300}, {988, 600}};
  std::vector<greeter::Note> tune;
  auto add = [&tune](const std::vector<greeter::Note>& part) {
    tune.insert(tune.end(), part.begin(), part.end());
  };
  add(phrase), add(high_ending), add(phrase), add(low_ending), add(middle);
  // Without the phrase's first note, its eighth note sits at index 6. That 300 ms note becomes
  // 1047 Hz and 880 Hz of 150 ms each, so the part has 12 notes again but still lasts 3,300 ms.
  std::vector<greeter::Note> turned(phrase.begin() + 1, phrase.end());
  turned[6] = {880, 150};
  turned.insert(turned.begin() + 6, {1047, 150});
  add(turned), add(low_ending);
  return tune;
}

// Checks that the tones are the tune, note by note with no gap, and that the
// run ended with silence and a 5,000 ms pause.
void expect_melody_then_pause(const scripted::Result& result) {
  const std::vector<greeter::Note> tune = composed_melody();
  // These two checks guard the expected tune itself, before the run is compared with it. The notes
  // add up as 12 + 3 + 12 + 3 + 18 + 12 + 3 = 63, the lengths as 3,600 + 1,200 + 3,600 + 1,200 +
  // 5,100 + 3,300 + 1,200 = 19,200 ms.
  ASSERT_EQ(tune.size(), 63u);
  int total = 0;
  for (const greeter::Note& note : tune) total += note.milliseconds;
  ASSERT_EQ(total, 19200);

  // The sizes must agree before the loop indexes both lists and before front() is called; a failed
  // ASSERT returns from this helper, though not from the test that called it.
  ASSERT_EQ(result.tones.size(), tune.size());
  // The start of the first tone is taken from the run, and every later start follows from the
  // lengths before it, so a gap or an overlap fails at the note where it occurs.
  std::uint64_t at = result.tones.front().start_ms;
  for (std::size_t i = 0; i < tune.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    EXPECT_EQ(result.tones[i].hertz, tune[i].hertz);
    EXPECT_EQ(result.tones[i].start_ms, at);
    EXPECT_EQ(result.tones[i].length_ms, static_cast<std::uint64_t>(tune[i].milliseconds));
    at += static_cast<std::uint64_t>(tune[i].milliseconds);
  }
  EXPECT_EQ(result.elapsed_ms, at + 5000);
}

using test_support::without_trailing_blanks;

// The rows console lines take in the inner window, as inner_row() reads them.
std::vector<std::string> wrapped(const std::vector<std::string>& lines) {
  return test_support::wrapped(lines, inner_width);
}

// Takes a window row counted from 1, so row 1 is screen row 2. Trailing blanks are dropped, which
// lets the expected rows be written without padding to 74 columns.
std::string inner_row(const scripted::Screen& screen, int window_row) {
  return without_trailing_blanks(screen.text(inner_top + window_row - 1, inner_left, inner_width));
}

void expect_inner_rows(const scripted::Screen& screen, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(inner_row(screen, static_cast<int>(i) + 1), rows[i]) << "window row " << i + 1;
  }
  // The row after the list must be blank, which catches an extra line. The list therefore has to
  // leave at least one of the 22 window rows free.
  EXPECT_EQ(inner_row(screen, static_cast<int>(rows.size()) + 1), "");
}

// The red frame with its header, the black inner window and the untouched
// black border of column 79 to 80 and row 25.
void expect_frame(const scripted::Screen& screen) {
  EXPECT_EQ(screen.text(1, 1, 57), "            Marrowby BBS  -  Quillhaven  -  Node 9:471/30");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool border = row <= 24 && column <= 78;
      const bool inner = row >= 2 && row <= 23 && column >= 3 && column <= 76;
      // The inner window is tested first because its cells lie within the border's rectangle too.
      const std::uint8_t expected = inner    ? inner_attribute
                                    : border ? border_attribute
                                             : blank_attribute;
      ASSERT_EQ(screen.attribute(row, column), expected) << "row " << row << " column " << column;
    }
  }
}

void expect_cleared_white_on_black(const scripted::Screen& screen) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(screen.row_text(row), std::string(80, ' ')) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.attribute(row, column), blank_attribute)
          << "row " << row << " column " << column;
    }
  }
  // Counted from 0, this is the top left corner.
  EXPECT_EQ(screen.cursor_row, 0);
  EXPECT_EQ(screen.cursor_column, 0);
}

// These are the lines before wrapping; callers pass them through wrapped(), since a long name can
// push a line over the window's 74 columns. The name appears in four of them, and an empty one
// leaves the text around it unchanged.
std::vector<std::string> greeting(const std::string& name) {
  return {"Hello " + name + ".  Welcome to the Marrowby BBS.",
          "Call the board at 555-0142, day and night, at up to 2400 baud.",
          "The board runs on a home-grown bulletin board program with a 2400 baud",
          "modem and 40 megabytes of disk space for files and messages.  The disk",
          "is nearly full and the modem is slow, so a faster modem or a larger",
          "hard disk would go a long way to help",
          "run this system.  If you want to donate anything " + name,
          "you can call me and leave a message.",
          "P.S. " + name + " If you run a File or Message Net, I am open",
          "to all Networks.",
          name + "'s copy made by Oswin Fairbrass.",
          "Press ENTER to end program."};
}

// Used without wrapped(), as each line fits the window. The empty string is a blank window row,
// and the last line, window row 8, is the blinking notice.
const std::vector<std::string> board_info = {
    "          Marrowby BBS   555-0142",
    "          Network node 9:471/30",
    "          A donation of $15 keeps the board on line for a whole year.",
    "          Please make cheques payable to Oswin Fairbrass.",
    "                                 14 Tallow Lane",
    "                                 Quillhaven 00142",
    "",
    "          Ten second delay before termination."};

// The label serves as the test's name suffix, which must consist of letters, digits and
// underscores; the name itself may be empty or hold blanks.
struct NameCase {
  const char* label;
  std::string name;
};

void PrintTo(const NameCase& name_case, std::ostream* out) {
  *out << name_case.label;
}

class GreeterFlow : public testing::TestWithParam<NameCase> {};

TEST_P(GreeterFlow, GreetsByNameThenPlaysTheTuneAndEndsCleared) {
  const std::string& name = GetParam().name;
  const std::string ignored = "this is not read";
  // The script supplies two lines because the program reads twice: the name, then the line at
  // "Press ENTER to end program."
  const scripted::Result result =
      scripted::run(greeter::run_greeter, scripted::Script().line(name).line(ignored));
  ASSERT_FALSE(result.script_ran_out) << scripted::describe(result);
  ASSERT_EQ(result.error_report, "");
  EXPECT_EQ(result.exit_code, 0);

  // One snapshot per key: the name's characters and Enter, then the second line.
  const std::size_t name_steps = name.size() + 1;
  // For "Ann Example" that is 12 steps for the name and 17 for the second line, 29 snapshots in
  // all. The indexes used below rely on this count.
  ASSERT_EQ(result.snapshots.size(), name_steps + ignored.size() + 1);

  const scripted::Screen& asked = result.snapshots.front();
  expect_frame(asked);
  expect_inner_rows(asked, {"Please enter your name."});
  // Counted from 0, the cursor is on the third screen row at column 3: the question has ended its
  // line, and the name is typed at the start of window row 2.
  EXPECT_EQ(asked.cursor_row, inner_top);
  EXPECT_EQ(asked.cursor_column, inner_left - 1);
  // This snapshot precedes the Enter that ends the name, so the whole name is echoed. The
  // 80-character name takes two rows there, of 74 and 6 characters.
  expect_inner_rows(result.snapshots[name_steps - 1], wrapped({"Please enter your name. ", name}));

  // The first snapshot after the name's Enter, taken before the second line's first key, shows the
  // finished greeting.
  const scripted::Screen& greeted = result.snapshots[name_steps];
  expect_frame(greeted);
  const std::vector<std::string> rows = wrapped(greeting(name));
  expect_inner_rows(greeted, rows);
  // The cursor waits at the start of the row below the greeting. With 12 rows this is 13 counted
  // from 0, the fourteenth screen row.
  EXPECT_EQ(greeted.cursor_row, inner_top + static_cast<int>(rows.size()) - 1);
  EXPECT_EQ(greeted.cursor_column, inner_left - 1);

  // What the second read took is only echoed; the program goes on to the tune.
  const int echo_row = static_cast<int>(rows.size()) + 1;
  EXPECT_EQ(inner_row(result.snapshots.back(), echo_row), ignored);

  expect_melody_then_pause(result);
  expect_cleared_white_on_black(result.final_screen);
}

INSTANTIATE_TEST_SUITE_P(Names, GreeterFlow,
                         testing::Values(NameCase{"Name", "Ann Example"}, NameCase{"Empty", ""},
                                         NameCase{"WrapsAtTheWindowEdge", std::string(80, 'x')}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(BoardInfo, ShowsTheDetailsUnderABlinkingNoticeWhileTheTunePlays) {
  // The page is shown without the rest of the program, so the test sets up the window itself, with
  // the same rectangle and the same green on black that expect_inner_rows() and inner_attribute
  // assume.
  const scripted::Result result = scripted::run([] {
    shell::set_screen_window(3, 2, 76, 23, 0, 2);
    greeter::show_board_info();
  });
  ASSERT_EQ(result.error_report, "");
  // The page called by itself leaves -1 here, where the whole program ends with 0.
  EXPECT_EQ(result.exit_code, -1);
  const scripted::Screen& screen = result.final_screen;
  expect_inner_rows(screen, board_info);

  for (int column = inner_left; column < inner_left + inner_width; ++column) {
    for (int window_row = 1; window_row <= 7; ++window_row) {
      ASSERT_EQ(screen.attribute(inner_top + window_row - 1, column), inner_attribute);
    }
  }
  // The notice's text is light green with the blink bit.
  const int notice_row = inner_top + 7;
  // The notice is 10 leading blanks and 36 characters, 46 columns in all, and the blanks carry the
  // attribute too. 0x8A is the blink bit 0x80 over light green, 0x0A.
  for (int column = inner_left; column < inner_left + 46; ++column) {
    ASSERT_EQ(screen.attribute(notice_row, column), 0x8A) << "column " << column;
  }
  expect_melody_then_pause(result);
}

} // namespace
