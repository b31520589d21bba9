// larder on a text screen of 24 rows (an 80 x 24 terminal): every screen is
// the 25-row one without its always black last row, except that the zoomed
// picker box ends on row 24.
#include "shell/larder/larder.h"

#include "screen/keys.h"

#include "temp_dir.h"
#include "two_heights.h"
#include "worked_example.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using scripted::Script;

std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class LarderOn24Rows : public test_support::InTempDir {};

// The zoomed box of the short screen ends on row 24: its rows 1 to 23 are the
// tall screen's, and its row 24 is the tall screen's row 24 with the box's
// bottom border (row 25 there) in the box's columns.
void expect_zoomed_box_ends_on_row_24(const scripted::Screen& short_screen,
                                      const scripted::Screen& tall_screen) {
  for (int row = 1; row <= 23; ++row)
    test_support::expect_same_cells(short_screen, row, tall_screen, row);
  int left = 80, right = 1;
  for (int column = 1; column <= 80; ++column) {
    if (tall_screen.character(25, column) == ' ') continue;
    left = std::min(left, column);
    right = std::max(right, column);
  }
  ASSERT_LT(left, right) << "no box bottom on row 25:\n" << tall_screen.dump();
  EXPECT_EQ(tall_screen.character(25, left), 0xC0);
  test_support::expect_same_cells(short_screen, 24, tall_screen, 25, left, right);
  if (left > 1) test_support::expect_same_cells(short_screen, 24, tall_screen, 24, 1, left - 1);
  if (right < 80) test_support::expect_same_cells(short_screen, 24, tall_screen, 24, right + 1, 80);
}

TEST_F(LarderOn24Rows, ShowsEveryScreenOfTheTallOne) {
  const std::uint8_t alt_z = scripted::scan_alt_z;
  // Long and short format, zoomed and not, the help box over the zoomed box,
  // then ALL.TXT chosen, the export prompt, the run and its last line.
  const Script script = Script()
                            .key(' ')
                            .ext(alt_z)
                            .ext(alt_z)
                            .key(' ')
                            .ext(scripted::scan_f1)
                            .esc()
                            .ext(alt_z)
                            .ext(scripted::scan_f1)
                            .esc()
                            .ext(alt_z)
                            .ext(scripted::scan_right)
                            .enter()
                            .line("out.mmf")
                            .enter();
  // The snapshots taken while the box is zoomed (before steps 3, 8, 9, 10).
  const std::set<std::size_t> zoomed = {2, 7, 8, 9};
  const test_support::TwoHeights runs = test_support::run_on_24_and_25_rows(
      [] { shell::run_larder(); }, script,
      [] {
        for (const auto& entry : std::filesystem::directory_iterator("."))
          std::filesystem::remove_all(entry.path());
        write("MEASURE.TXT", crlf(test_support::worked_measures()));
        write("ALL.TXT", crlf(test_support::worked_recipe()));
      });
  for (const scripted::Result* run : {&runs.short_run, &runs.tall_run}) {
    ASSERT_EQ(run->exit_code, 0) << scripted::describe(*run);
    ASSERT_EQ(run->snapshots.size(), script.steps().size());
  }
  for (std::size_t i = 0; i < script.steps().size(); ++i) {
    SCOPED_TRACE("before step " + std::to_string(i + 1) + "\n" +
                 runs.short_run.snapshots[i].dump());
    const scripted::Screen& short_screen = runs.short_run.snapshots[i];
    const scripted::Screen& tall_screen = runs.tall_run.snapshots[i];
    if (zoomed.count(i))
      expect_zoomed_box_ends_on_row_24(short_screen, tall_screen);
    else
      test_support::expect_same_top_rows(short_screen, tall_screen);
  }
  // The help box is drawn over the zoomed box alike.
  const std::string help = runs.short_run.snapshots[8].dump();
  EXPECT_NE(help.find("press any key"), std::string::npos) << help;
  EXPECT_NE(help.find("(Zoomed)"), std::string::npos) << help;
  EXPECT_NE(runs.short_run.snapshots.back().dump().find("Press ENTER to continue."),
            std::string::npos);
  test_support::expect_same_top_rows(runs.short_run.final_screen, runs.tall_run.final_screen);
  EXPECT_EQ(read("out.mmf"), crlf(test_support::worked_record(1)));
}

} // namespace
