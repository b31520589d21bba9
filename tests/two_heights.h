// A program run on a screen of 24 rows beside the same run on 25 rows, and
// the comparison of what the user saw on the rows both screens have.
#pragma once

#include "platform/scripted/harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace test_support {

struct TwoHeights {
  scripted::Result short_run, tall_run; // 24 rows, 25 rows
};

// before_each, when given, sets the scene for each run (the files it finds).
inline TwoHeights run_on_24_and_25_rows(const std::function<void()>& program,
                                        const scripted::Script& script,
                                        const std::function<void()>& before_each = {}) {
  TwoHeights runs;
  for (const int rows : {24, 25}) {
    if (before_each) before_each();
    platform::MachineConfig config;
    config.screen_rows = rows;
    (rows == 24 ? runs.short_run : runs.tall_run) = scripted::run(program, script, config);
  }
  return runs;
}

// Row row of screen a holds the cells (characters and attributes) of row
// tall_row of screen b in columns first to last.
inline void expect_same_cells(const scripted::Screen& a, int row, const scripted::Screen& b,
                              int tall_row, int first = 1, int last = 80) {
  const auto cells = [](const scripted::Screen& s, int r, int column) {
    return s.cells.data() + ((r - 1) * 80 + column - 1) * 2;
  };
  const auto bytes = static_cast<std::size_t>(last - first + 1) * 2;
  EXPECT_EQ(std::memcmp(cells(a, row, first), cells(b, tall_row, first), bytes), 0)
      << "row " << row << " columns " << first << "-" << last << ":\n"
      << a.text(row, first, last - first + 1) << "\nrow " << tall_row << " of 25:\n"
      << b.text(tall_row, first, last - first + 1);
}

// Rows 1 to 24 of the two screens hold the same cells and the same cursor.
inline void expect_same_top_rows(const scripted::Screen& short_screen,
                                 const scripted::Screen& tall_screen) {
  ASSERT_EQ(short_screen.rows, 24);
  ASSERT_EQ(tall_screen.rows, 25);
  for (int row = 1; row <= 24; ++row) expect_same_cells(short_screen, row, tall_screen, row);
  EXPECT_EQ(short_screen.cursor_row, tall_screen.cursor_row);
  EXPECT_EQ(short_screen.cursor_column, tall_screen.cursor_column);
  EXPECT_EQ(short_screen.cursor_visible, tall_screen.cursor_visible);
}

} // namespace test_support
