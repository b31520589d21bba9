/*
 * Draws on scripted machines through the toolkit's video routines and checks the final screen cell
 * by cell. A typical test passes run_toolkit a body that first fills the screen with dots and then
 * draws, so a cell still showing '.' was not touched. The assertions come after the run, on its
 * final_screen or on values the body copied out. The drawing calls used here take the column
 * before the row, while the screen's text and attribute take the row first.
 */
#include "screen_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Adapter;
using screen_test::fill_with_dots;
using screen_test::machine;
using screen_test::run_toolkit;

namespace {

TEST(ScreenVideo, DetectsEachAdapter) {
  struct Case {
    Adapter adapter;
    std::uint16_t base;
    bool snow;
    std::uint8_t half_start, half_end, line_start, line_end;
  };
  // The last four numbers are the first and last scan lines of the half and the line cursor. The
  // mono adapter's go down to 13, the others' to 7. Of the four adapters, the CGA alone turns the
  // snow check on.
  const Case cases[] = {
      {Adapter::mono, 0xB000, false, 8, 13, 12, 13},
      {Adapter::cga, 0xB800, true, 4, 7, 6, 7},
      {Adapter::ega, 0xB800, false, 4, 7, 6, 7},
      {Adapter::vga, 0xB800, false, 4, 7, 6, 7},
  };
  for (const Case& c : cases) {
    std::uint16_t base = 0;
    bool snow = false;
    std::uint8_t column, row, half_start, half_end, line_start, line_end;
    run_toolkit(
        [&] {
          // These queries have to run inside the body, after the start-ups. The answers go into
          // locals because the assertions follow the run. Both find_cursor calls fill the same
          // column and row, which are not checked.
          base = screen::video_base();
          snow = screen::snow_check();
          screen::set_half_cursor();
          screen::find_cursor(column, row, half_start, half_end);
          screen::set_line_cursor();
          screen::find_cursor(column, row, line_start, line_end);
        },
        {}, machine(c.adapter));
    // Failures below then show the adapter's number, as the loop runs the same assertions for each
    // one.
    SCOPED_TRACE(static_cast<int>(c.adapter));
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(snow, c.snow);
    EXPECT_EQ(half_start, c.half_start);
    EXPECT_EQ(half_end, c.half_end);
    EXPECT_EQ(line_start, c.line_start);
    EXPECT_EQ(line_end, c.line_end);
  }
}

TEST(ScreenVideo, WritesGoToTheAdaptersSegment) {
  for (const Adapter adapter : {Adapter::mono, Adapter::cga}) {
    const auto result =
        run_toolkit([] { screen::write_at(3, 2, 15, 1, "Hi"); }, {}, machine(adapter));
    EXPECT_EQ(result.final_screen.text(2, 3, 2), "Hi");
    // Column 4 holds the "i"; foreground 15 on background 1 gives 1 * 16 + 15 = 0x1F.
    EXPECT_EQ(result.final_screen.attribute(2, 4), 0x1F);
  }
}

TEST(ScreenVideo, RepeatChar) {
  // A count above 80 gives a single character, not 80 of them: 81 and 255 both yield "x".
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {80, 80}, {81, 1}, {255, 1}};
  for (const auto& [count, length] : cases) {
    const platform::Str<255> s = screen::repeat_char(static_cast<std::uint8_t>(count), 'x');
    EXPECT_EQ(s.view(), std::string(static_cast<std::size_t>(length), 'x')) << count;
  }
}

TEST(ScreenVideo, ComposeAttr) {
  struct Case {
    std::uint8_t fg, bg, attr;
  };
  // Nothing is masked to four bits. Foreground 16 runs over into the background half and gives
  // 0x10, while background 16 would be 256 and drops out of the byte, which leaves 0x03.
  const Case cases[] = {{15, 0, 0x0F}, {0, 7, 0x70}, {14, 1, 0x1E},
                        {16, 0, 0x10}, {0, 8, 0x80}, {3, 16, 0x03}};
  for (const Case& c : cases) EXPECT_EQ(screen::compose_attr(c.fg, c.bg), c.attr);
}

TEST(ScreenVideo, CellOffsetWrapsInSixteenBits) {
  EXPECT_EQ(screen::cell_offset(1, 1), 0);
  // Two bytes a cell and 160 a row: 24 * 160 + 79 * 2 = 3998. Row 0 lies 160 bytes before the
  // start, and 65536 - 160 = 65376.
  EXPECT_EQ(screen::cell_offset(80, 25), 3998);
  EXPECT_EQ(screen::cell_offset(0, 2), 158);   // last cell of row 1
  EXPECT_EQ(screen::cell_offset(1, 0), 65376); // a row above the buffer's start
}

TEST(ScreenVideo, PutTextRunsOnIntoTheNextRowAndWriteAtCutsAt80) {
  const auto result = run_toolkit([] {
    fill_with_dots();
    screen::put_text(79, 1, 0x1E, "abcd");
    screen::write_at(1, 3, 7, 0, std::string(80, 'w') + "zz");
    screen::put_text(5, 5, 0x1E, "");
  });
  const auto& s = result.final_screen;
  // Only "ab" fits in columns 79 and 80, so put_text carries "cd" over to row 2. The "zz" given to
  // write_at would land in row 4 in the same way, but it is cut and the dots there stay.
  EXPECT_EQ(s.text(1, 78, 3), ".ab");
  EXPECT_EQ(s.text(2, 1, 3), "cd.");
  EXPECT_EQ(s.attribute(2, 2), 0x1E);
  EXPECT_EQ(s.row_text(3), std::string(80, 'w'));
  EXPECT_EQ(s.text(4, 1, 2), "..");
  EXPECT_EQ(s.row_text(5), std::string(80, '.'));
}

TEST(ScreenVideo, PutTextWithSnowCheckWritesTheSameCells) {
  const auto draw = [] {
    screen::put_text(10, 4, 0x4E, "retrace");
    screen::draw_box(1, 6, 30, 9, 15, 1, 2);
  };
  const auto cga = run_toolkit(draw, {}, machine(Adapter::cga));
  const auto vga = run_toolkit(draw, {}, machine(Adapter::vga));
  EXPECT_EQ(cga.final_screen.text(4, 10, 7), "retrace");
  // Whole cells are compared, so writing with the snow check may change neither a character nor an
  // attribute.
  EXPECT_EQ(cga.final_screen.cells, vga.final_screen.cells);
}

TEST(ScreenVideo, WriteCentredStarts) {
  struct Case {
    int length, start;
  };
  // The start is 40 less half the length, rounded down, and at least 1: 66 gives 40 - 33 = 7, 3
  // gives 40 - 1 = 39, and 90 would give -5 and so starts at 1.
  const Case cases[] = {{66, 7}, {3, 39}, {4, 38}, {79, 1}, {80, 1}, {90, 1}};
  for (const Case& c : cases) {
    const std::string text(static_cast<std::size_t>(c.length), 'c');
    const auto result = run_toolkit([&] {
      fill_with_dots();
      screen::write_centred(21, 15, 0, text);
    });
    const int shown = std::min(c.length, 80);
    const std::string row = result.final_screen.row_text(21);
    EXPECT_EQ(row.find('c'), static_cast<std::size_t>(c.start - 1)) << c.length;
    EXPECT_EQ(std::count(row.begin(), row.end(), 'c'), shown) << c.length;
    EXPECT_EQ(result.final_screen.attribute(21, c.start), 0x0F);
    // A text of 90 is cut at 80 columns; its last ten characters would otherwise show up here.
    EXPECT_EQ(result.final_screen.row_text(22), std::string(80, '.')) << c.length;
  }
}

TEST(ScreenVideo, WriteCentredOfEmptyTextWritesNothing) {
  const auto result = run_toolkit([] {
    fill_with_dots();
    screen::write_centred(21, 15, 0, "");
  });
  EXPECT_EQ(result.final_screen.row_text(21), std::string(80, '.'));
}

TEST(ScreenVideo, WriteBetweenStarts) {
  struct Case {
    int left, right, length, start;
  };
  // The start is left plus half the spare columns: 11 to 66 is 56 wide, a length of 20 leaves 36,
  // and 11 + 18 = 29.
  const Case cases[] = {
      {1, 10, 3, 4},    {1, 10, 4, 4},  {1, 10, 5, 3}, // an odd spare column goes right
      {1, 10, 10, 1},   {1, 10, 12, 1},                // at least as wide: at left, not cut
      {20, 10, 3, 20},                                 // negative width: at left
      {11, 66, 20, 29},
  };
  for (const Case& c : cases) {
    const std::string text(static_cast<std::size_t>(c.length), 'b');
    const auto result = run_toolkit([&] {
      fill_with_dots();
      screen::write_between(static_cast<std::uint8_t>(c.left), static_cast<std::uint8_t>(c.right),
                            5, 14, 1, text);
    });
    // Dots up to the start, the text and one more dot after it pin down both ends of what was
    // written.
    const std::string expected = std::string(static_cast<std::size_t>(c.start - 1), '.') + text;
    EXPECT_EQ(result.final_screen.text(5, 1, static_cast<int>(expected.size()) + 1), expected + ".")
        << c.left << "-" << c.right << " length " << c.length;
    EXPECT_EQ(result.final_screen.attribute(5, c.start), 0x1E);
  }
}

TEST(ScreenVideo, ClearArea) {
  const auto result = run_toolkit([] {
    fill_with_dots();
    screen::clear_area(1, 1, 100, 1, 7, 1);  // right column taken as 80
    screen::clear_area(5, 3, 8, 4, 0, 7);    // a rectangle
    screen::clear_area(1, 10, 80, 9, 7, 1);  // top below bottom: nothing
    screen::clear_area(70, 6, 200, 6, 7, 1); // columns 70-80 only
  });
  const auto& s = result.final_screen;
  EXPECT_EQ(s.row_text(1), std::string(80, ' '));
  EXPECT_EQ(s.attribute(1, 80), 0x17);
  // Had the right column stayed at 100, the clearing of row 1 would have run on into columns 1 to
  // 20 here.
  EXPECT_EQ(s.row_text(2), std::string(80, '.'));
  // Columns 4 to 9: the four blanks are the rectangle's columns 5 to 8, with an untouched dot on
  // either side.
  for (int row : {3, 4}) EXPECT_EQ(s.text(row, 4, 6), ".    .");
  EXPECT_EQ(s.attribute(3, 5), 0x70);
  EXPECT_EQ(s.row_text(5), std::string(80, '.'));
  EXPECT_EQ(s.row_text(9), std::string(80, '.'));
  EXPECT_EQ(s.row_text(10), std::string(80, '.'));
  EXPECT_EQ(s.row_text(6), std::string(69, '.') + std::string(11, ' '));
  EXPECT_EQ(s.row_text(7), std::string(80, '.'));
}

// The frame characters of each style: top-left, top-right, bottom-left,
// bottom-right, horizontal, vertical.
struct StyleChars {
  screen::BorderStyle style;
  const char* chars;
};
// Styles 0 to 4 have frame characters of their own. The other numbers listed serve as the
// character code themselves: 42 is '*' and 219 is DBh.
const StyleChars box_styles[] = {
    {0, "      "},
    {1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
    {2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
    {3, "\xD6\xB7\xD3\xBD\xC4\xBA"},
    {4, "\xD5\xB8\xD4\xBE\xCD\xB3"},
    {5, "\x05\x05\x05\x05\x05\x05"},
    {42, "******"},
    {219, "\xDB\xDB\xDB\xDB\xDB\xDB"},
};

// Expected rows 1-4, columns 1-8, with a b c d for the corners, h and v for
// the horizontal and vertical characters and '.' for untouched cells.
struct BoxCase {
  int left, top, right, bottom;
  std::vector<std::string> rows;
};
// Where corners coincide, the right one covers the left and the bottom one covers the top. With
// right = left, a horizontal character still appears one column further right, as in ".bh.....".
const BoxCase box_cases[] = {
    {2, 1, 6, 4, {".ahhhb..", ".v...v..", ".v...v..", ".chhhd.."}},
    {2, 1, 3, 3, {".ab.....", ".vv.....", ".cd.....", "........"}}, // corners side by side
    {2, 1, 2, 3, {".bh.....", ".v......", ".dh.....", "........"}}, // right = left
    {2, 1, 5, 2, {".ahhb...", ".chhd...", "........", "........"}}, // no side rows
    {2, 2, 5, 2, {"........", ".chhd...", "........", "........"}}, // bottom = top
    {3, 2, 3, 2, {"........", "..dh....", "........", "........"}}, // one cell
};

// Turns a pattern into the expected text. A letter's place in "abcdhv" is its index into chars, so
// the two orders must agree; other characters, such as '.', stay as they are.
std::string with_style(const std::string& pattern, const char* chars) {
  std::string out = pattern;
  for (char& c : out) {
    const auto at = std::string_view("abcdhv").find(c);
    if (at != std::string_view::npos) c = chars[at];
  }
  return out;
}

TEST(ScreenVideo, DrawBoxEveryStyleAndShape) {
  for (const StyleChars& style : box_styles) {
    // Each pair of style and shape gets a run of its own, so no box is drawn over the remains of
    // another.
    for (const BoxCase& box : box_cases) {
      const auto result = run_toolkit([&] {
        fill_with_dots();
        screen::draw_box(static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
                         static_cast<std::int16_t>(box.right),
                         static_cast<std::int16_t>(box.bottom), 14, 1, style.style);
      });
      for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(result.final_screen.text(row, 1, 8),
                  with_style(box.rows[static_cast<std::size_t>(row - 1)], style.chars))
            << "style " << int(style.style) << " box " << box.left << "," << box.top << "-"
            << box.right << "," << box.bottom << " row " << row;
      }
      EXPECT_EQ(result.final_screen.attribute(box.bottom, box.left), 0x1E);
      EXPECT_EQ(result.final_screen.row_text(5), std::string(80, '.'));
    }
  }
}

TEST(ScreenVideo, DrawFilledBoxClearsTheInside) {
  const auto result = run_toolkit([] {
    fill_with_dots();
    screen::draw_filled_box(2, 2, 7, 5, 15, 4, 1);
  });
  const auto& s = result.final_screen;
  EXPECT_EQ(s.text(2, 1, 8), ".\xDA\xC4\xC4\xC4\xC4\xBF.");
  EXPECT_EQ(s.text(3, 1, 8), ".\xB3    \xB3.");
  EXPECT_EQ(s.text(4, 1, 8), ".\xB3    \xB3.");
  EXPECT_EQ(s.text(5, 1, 8), ".\xC0\xC4\xC4\xC4\xC4\xD9.");
  EXPECT_EQ(s.attribute(3, 4), 0x4F);
  EXPECT_EQ(s.attribute(2, 2), 0x4F);
}

TEST(ScreenVideo, DrawHlineBothDirectionsEveryStyle) {
  // Numbers 6 to 9 repeat the single and double lines in turn, though for a box 5 and 42 already
  // stand for their own character. A line does that for 5 and 65.
  const std::pair<int, char> styles[] = {
      {0, ' '},    {1, '\xC4'}, {2, '\xCD'}, {3, '\xC4'}, {4, '\xCD'}, {5, '\x05'},
      {6, '\xC4'}, {7, '\xCD'}, {8, '\xC4'}, {9, '\xCD'}, {65, 'A'},
  };
  for (const auto& [style, ch] : styles) {
    // The ends may come in either order: 10 to 5 and 5 to 10 must both fill columns 5 to 10, six
    // cells.
    for (const auto& [first, second] : {std::pair{10, 5}, std::pair{5, 10}}) {
      const auto result = run_toolkit([&] {
        fill_with_dots();
        screen::draw_hline(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second), 3,
                           11, 0, static_cast<std::uint8_t>(style));
      });
      EXPECT_EQ(result.final_screen.text(3, 4, 8), "." + std::string(6, ch) + ".")
          << "style " << style << " from " << first << " to " << second;
      EXPECT_EQ(result.final_screen.attribute(3, 5), 0x0B);
    }
  }
}

TEST(ScreenVideo, DrawHlineOfOneCell) {
  const auto result = run_toolkit([] {
    fill_with_dots();
    screen::draw_hline(7, 7, 2, 7, 0, 2);
  });
  EXPECT_EQ(result.final_screen.text(2, 6, 3), ".\xCD.");
}

} // namespace
