/*
 * Checks the screen toolkit's start-up facts, its cursor calls and its block copies to and from
 * video memory. A body runs on a scripted machine, stores what it reads in captured locals, and
 * the expectations follow after the run, partly against the final screen. Toolkit calls take
 * column before row and count from 1. The final screen's cursor fields count from 0, while its
 * text and attribute calls take row before column, from 1.
 */
#include "platform/console.h"
#include "screen_support.h"

#include <gtest/gtest.h>

#include <vector>

using platform::Adapter;
using screen_test::fill_with_dots;
using screen_test::machine;
using screen_test::run_toolkit;

namespace {

struct CursorReading {
  std::uint8_t column = 0, row = 0, start = 0, end = 0;
};

CursorReading read_cursor() {
  CursorReading c;
  screen::find_cursor(c.column, c.row, c.start, c.end);
  return c;
}

TEST(ScreenCursor, ScreenFactsFromTheStartUp) {
  for (const int rows : {25, 43, 50}) {
    int screen_rows = 0, shadow = 0;
    run_toolkit(
        [&] {
          screen_rows = screen::screen_rows();
          shadow = screen::shadow_attr();
        },
        {}, machine(Adapter::vga, false, rows));
    EXPECT_EQ(screen_rows, rows);
    EXPECT_EQ(shadow, 8);
  }
}

TEST(ScreenCursor, RowsComeFromTheConsoleWindowAtStartUp) {
  int rows = 0;
  scripted::run([&] {
    // The window has to be set before the two init calls, since the row count is taken from it:
    // rows 1 to 20 give 20.
    platform::console::window(1, 1, 80, 20);
    screen::screen_init();
    screen::cursor_init();
    rows = screen::screen_rows();
  });
  EXPECT_EQ(rows, 20);
}

TEST(ScreenCursor, PlaceAndFindUseScreenCoordinates) {
  CursorReading home, placed, in_window;
  const auto result = run_toolkit([&] {
    screen::place_cursor(1, 1);
    home = read_cursor();
    screen::place_cursor(80, 25);
    placed = read_cursor();
    platform::console::window(10, 5, 60, 20);
    // With the window's corner at (10, 5), window-relative coordinates would land elsewhere. Cell
    // (12, 7) must read back as (12, 7) and show as column 11, row 6 counted from 0.
    screen::place_cursor(12, 7);
    in_window = read_cursor();
  });
  EXPECT_EQ(home.column, 1);
  EXPECT_EQ(home.row, 1);
  EXPECT_EQ(placed.column, 80);
  EXPECT_EQ(placed.row, 25);
  EXPECT_EQ(in_window.column, 12);
  EXPECT_EQ(in_window.row, 7);
  EXPECT_EQ(result.final_screen.cursor_column, 11);
  EXPECT_EQ(result.final_screen.cursor_row, 6);
}

TEST(ScreenCursor, ShapesReadBack) {
  CursorReading hidden, set;
  const auto result = run_toolkit([&] {
    screen::set_cursor_shape(2, 5);
    set = read_cursor();
    screen::hide_cursor();
    hidden = read_cursor();
  });
  EXPECT_EQ(set.start, 2);
  EXPECT_EQ(set.end, 5);
  // A start line below the end line is how a hidden cursor reads back.
  EXPECT_EQ(hidden.start, 14);
  EXPECT_EQ(hidden.end, 0);
  EXPECT_FALSE(result.final_screen.cursor_visible);
}

TEST(ScreenCursor, FindMasksTheVisibilityBits) {
  CursorReading c;
  run_toolkit([&] {
    screen::set_cursor_shape(0x26, 0x07); // bit 5: cursor off
    c = read_cursor();
  });
  // Only the low five bits are the start line: 0x26 is 0x20 + 6, so 6 comes back.
  EXPECT_EQ(c.start, 6);
  EXPECT_EQ(c.end, 7);
}

// Saves the whole screen, scribbles over it and puts it back.
scripted::Result save_and_restore(Adapter adapter) {
  return run_toolkit(
      [] {
        fill_with_dots();
        screen::draw_filled_box(3, 3, 40, 12, 14, 1, 2);
        screen::write_at(80, 25, 15, 4, "Z");
        // 80 columns by 25 rows, one 16-bit cell each.
        std::vector<std::uint16_t> saved(2000);
        const screen::VideoAddress whole{screen::video_base(), 0};
        screen::copy_from_video(whole, saved.data(), 2000);
        // Wipes the picture, so that only the copy back can make the final screen match the drawn
        // one.
        screen::clear_area(1, 1, 80, 25, 0, 0);
        screen::copy_to_video(saved.data(), whole, 2000);
      },
      {}, machine(adapter));
}

TEST(ScreenCursor, CopiesSaveAndRestoreTheWholeScreen) {
  for (const Adapter adapter : {Adapter::vga, Adapter::cga, Adapter::mono}) {
    const auto restored = save_and_restore(adapter);
    const auto drawn = run_toolkit(
        [] {
          fill_with_dots();
          screen::draw_filled_box(3, 3, 40, 12, 14, 1, 2);
          screen::write_at(80, 25, 15, 4, "Z");
        },
        {}, machine(adapter));
    EXPECT_EQ(restored.final_screen.cells, drawn.final_screen.cells) << static_cast<int>(adapter);
  }
  // The comparison above would pass if an adapter drew and restored the same wrong cells, so two
  // adapters are also compared with each other.
  EXPECT_EQ(save_and_restore(Adapter::cga).final_screen.cells,
            save_and_restore(Adapter::vga).final_screen.cells);
}

TEST(ScreenCursor, CopiesMoveCellsAsCharacterThenAttribute) {
  // One cell more than is copied: the third must stay 0, which shows that the count is in cells
  // and is not overrun.
  std::vector<std::uint16_t> cells(3, 0);
  const auto result = run_toolkit([&] {
    screen::write_at(5, 2, 14, 1, "ab");
    const screen::VideoAddress from{screen::video_base(), screen::cell_offset(5, 2)};
    screen::copy_from_video(from, cells.data(), 2);
    const screen::VideoAddress to{screen::video_base(), screen::cell_offset(1, 4)};
    screen::copy_to_video(cells.data(), to, 2);
  });
  // The attribute is the high byte, background 1 in its upper half and foreground 14 in its lower,
  // so 0x1E; the character is the low byte.
  EXPECT_EQ(cells[0], 0x1E00 | 'a');
  EXPECT_EQ(cells[1], 0x1E00 | 'b');
  EXPECT_EQ(cells[2], 0);
  // The blank after "ab" shows that the copy to video also stops after two cells.
  EXPECT_EQ(result.final_screen.text(4, 1, 3), "ab ");
  EXPECT_EQ(result.final_screen.attribute(4, 2), 0x1E);
}

TEST(ScreenCursor, CopyOfNoCellsLeavesBothAreas) {
  for (const Adapter adapter : {Adapter::vga, Adapter::cga}) {
    // A filler value that no copied dot would produce by chance, so a single stray cell shows up
    // in the comparison below.
    std::vector<std::uint16_t> buffer(4, 0xABCD);
    const auto result = run_toolkit(
        [&] {
          fill_with_dots();
          const screen::VideoAddress whole{screen::video_base(), 0};
          screen::copy_from_video(whole, buffer.data(), 0);
          screen::copy_to_video(buffer.data(), whole, 0);
        },
        {}, machine(adapter));
    EXPECT_EQ(buffer, std::vector<std::uint16_t>(4, 0xABCD));
    EXPECT_EQ(result.final_screen.row_text(1), std::string(80, '.'));
  }
}

} // namespace
