// The console operations the two programs share, on the scripted machine.
#include "platform/console.h"
#include "platform/scripted/harness.h"
#include "shell/dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The outer window paints all 80 x 25 cells first, so a cell the second window touches by mistake
// shows up as a changed attribute or character.
TEST(SetScreenWindow, ClearsTheRectangleInItsColoursAndConfinesWriting) {
  const scripted::Result result = scripted::run([] {
    shell::set_screen_window(1, 1, 80, 25, 1, 14);
    shell::set_screen_window(5, 3, 10, 4, 4, 15);
    // Seventeen characters wrap at column 10 and scroll the two-row window once.
    platform::console::write("abcdefghijklmnopq");
  });
  const scripted::Screen& screen = result.final_screen;
  // The window is six columns wide, so the text falls into "abcdef", "ghijkl" and "mnopq"; the
  // scroll drops the first and leaves a blank after the q.
  EXPECT_EQ(screen.text(3, 5, 6), "ghijkl");
  EXPECT_EQ(screen.text(4, 5, 6), "mnopq ");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // An attribute is the background times 16 plus the foreground: 4 and 15 give 0x4F, 1 and 14
      // give 0x1E.
      const bool inside = row >= 3 && row <= 4 && column >= 5 && column <= 10;
      ASSERT_EQ(screen.attribute(row, column), inside ? 0x4F : 0x1E)
          << "row " << row << " column " << column;
      if (!inside) {
        ASSERT_EQ(screen.character(row, column), ' ');
      }
    }
  }
  // Cursor positions count from 0 while text() and attribute() count from 1, so this is row 4,
  // column 10.
  EXPECT_EQ(screen.cursor_row, 3);
  EXPECT_EQ(screen.cursor_column, 9);
}

TEST(PromptLine, WritesThePromptAndASpaceThenReadsTheAnswer) {
  std::string answer;
  const scripted::Result result = scripted::run(
      [&answer] {
        platform::Str<255> line = "old";
        shell::prompt_line("Export File Name?", line);
        answer = line.str();
        shell::prompt_line("Again?", line);
        answer += "|" + line.str();
      },
      scripted::Script().line("out.mmf").enter());
  ASSERT_FALSE(result.script_ran_out) << scripted::describe(result);
  // The bare Enter answers the second prompt with an empty line, which must replace the "out.mmf"
  // still held in the variable.
  EXPECT_EQ(answer, "out.mmf|");
  EXPECT_EQ(result.snapshots.front().text(1, 1, 19), "Export File Name?  ");
  EXPECT_EQ(result.snapshots.front().cursor_column, 18);
  EXPECT_EQ(result.final_screen.text(1, 1, 25), "Export File Name? out.mmf");
  EXPECT_EQ(result.final_screen.text(2, 1, 7), "Again? ");
}

TEST(WaitForEnter, ShowsItsPromptAndDiscardsTheLine) {
  const scripted::Result result =
      scripted::run([] { shell::wait_for_enter(); }, scripted::Script().line("xyz"));
  ASSERT_FALSE(result.script_ran_out) << scripted::describe(result);
  // One snapshot is taken before each key: x, y, z and Enter.
  ASSERT_EQ(result.snapshots.size(), 4u);
  EXPECT_EQ(result.snapshots.front().text(1, 1, 26), "Press ENTER to continue.  ");
  EXPECT_EQ(result.snapshots.front().cursor_column, 25);
  EXPECT_EQ(result.final_screen.text(1, 1, 28), "Press ENTER to continue. xyz");
}

} // namespace
