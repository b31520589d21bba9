// The console of the run time: window, colours, writing with wrap and scroll,
// control bytes, line reads, and output to standard output.
#include "platform/console.h"
#include "platform/pc.h"
#include "platform/scripted/harness.h"

#include <gtest/gtest.h>

namespace {

namespace console = platform::console;
using scripted::Script;

TEST(Console, WrapsAndScrollsInsideTheWindow) {
  const auto result = scripted::run([] {
    console::window(1, 1, 80, 25);
    console::text_background(1);
    console::clear_window(); // the whole screen blue
    console::text_background(0);
    console::window(10, 5, 14, 7); // five columns, three rows
    console::clear_window();
    console::write("abcdefghijklmno"); // the last cell scrolls at once
    console::write("p");
  });
  const scripted::Screen& s = result.final_screen;
  EXPECT_EQ(s.text(5, 9, 7), " fghij ");
  EXPECT_EQ(s.text(6, 10, 5), "klmno");
  EXPECT_EQ(s.text(7, 10, 5), "p    ");
  EXPECT_EQ(s.attribute(7, 14), 0x07); // the new line in the current colours
  EXPECT_EQ(s.attribute(5, 9), 0x17);  // outside the window: untouched
  EXPECT_EQ(s.attribute(8, 10), 0x17);
  EXPECT_EQ(s.cursor_row, 6);
  EXPECT_EQ(s.cursor_column, 10);
}

TEST(Console, WindowPositionsAndIgnoresBadRectangles) {
  scripted::run([] {
    console::window(10, 5, 20, 8);
    EXPECT_EQ(console::where_x(), 1);
    EXPECT_EQ(console::where_y(), 1);
    console::write("abc\n");
    EXPECT_EQ(console::where_x(), 4);
    EXPECT_EQ(console::where_y(), 2);
    for (const auto& [l, t, r, b] :
         {std::array{0, 1, 10, 10}, {5, 5, 4, 6}, {1, 6, 80, 5}, {1, 1, 81, 25}, {1, 26, 80, 30}})
      console::window(l, t, r, b);
    EXPECT_EQ(console::where_x(), 4); // all ignored: same window, same cursor
    EXPECT_EQ(console::where_y(), 2);
  });
}

// A window asked for below the screen's last row ends on the last row, on a
// screen of 24 rows as on one of 25; one that begins below it is ignored,
// and the window stays the whole screen.
TEST(Console, WindowHeldToTheLastRow) {
  struct Case {
    int rows, top, bottom, held_bottom;
  };
  for (const Case& c : {Case{24, 1, 25, 24}, Case{25, 1, 25, 25}, Case{24, 20, 30, 24},
                        Case{25, 20, 26, 25}, Case{24, 25, 25, 24}}) {
    platform::MachineConfig config;
    config.screen_rows = c.rows;
    int bottom = 0;
    const auto result = scripted::run(
        [&] {
          console::window(1, c.top, 80, c.bottom);
          bottom = console::window_bottom();
          console::text_background(1);
          console::clear_window();
        },
        {}, config);
    SCOPED_TRACE(testing::Message() << c.rows << " rows, window rows " << c.top << "-" << c.bottom);
    EXPECT_EQ(bottom, c.held_bottom);
    const scripted::Screen& s = result.final_screen;
    ASSERT_EQ(s.rows, c.rows);
    const int first = c.top > c.rows ? 1 : c.top;
    for (int row = 1; row <= c.rows; ++row)
      EXPECT_EQ(s.attribute(row, 80), row >= first ? 0x17 : 0x07) << "row " << row;
  }
}

struct ColourCase {
  int colour, background;
  std::uint8_t attr;
};

TEST(Console, ColoursAndBlinkInCells) {
  const ColourCase cases[] = {
      {14, 1, 0x1E},  // yellow on blue
      {138, 0, 0x8A}, // light green blinking
      {15, 9, 0x1F},  // backgrounds are 0-7
      {20, 2, 0x24},  // colours are 0-15 plus blink
      {7, 0, 0x07},
  };
  for (const ColourCase& c : cases) {
    const auto result = scripted::run([&] {
      console::text_color(c.colour);
      console::text_background(c.background);
      console::write("X");
    });
    EXPECT_EQ(result.final_screen.attribute(1, 1), c.attr) << c.colour << " on " << c.background;
  }
  // text_color keeps the background and text_background the colour and blink.
  const auto mixed = scripted::run([] {
    console::text_background(3);
    console::text_color(128 + 14);
    console::text_background(4);
    console::write("X");
  });
  EXPECT_EQ(mixed.final_screen.attribute(1, 1), 0xCE);
}

struct ControlCase {
  const char* text;
  const char* row1;
  const char* row2;
  int cursor_row, cursor_column; // 0-based screen position after the write
};

TEST(Console, ControlBytes) {
  const ControlCase cases[] = {
      {"abc\rX", "Xbc", "", 0, 1},  {"abc\bX", "abX", "", 0, 3},
      {"ab\nX", "ab", "  X", 1, 3}, {"\b\bX", "X", "", 0, 1},           // not past the left edge
      {"a\r\nb", "a", "b", 1, 1},   {"\x01\x1A", "\x01\x1A", "", 0, 2}, // other control bytes are
                                                                        // glyphs
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = scripted::run([&] { console::write(c.text); });
    const scripted::Screen& s = result.final_screen;
    EXPECT_EQ(s.text(1, 1, 4), (std::string(c.row1) + "    ").substr(0, 4));
    EXPECT_EQ(s.text(2, 1, 4), (std::string(c.row2) + "    ").substr(0, 4));
    EXPECT_EQ(s.cursor_row, c.cursor_row);
    EXPECT_EQ(s.cursor_column, c.cursor_column);
    EXPECT_TRUE(result.tones.empty());
  }
  const auto beep = scripted::run([] { console::write("a\ab"); });
  EXPECT_EQ(beep.final_screen.text(1, 1, 3), "ab ");
  ASSERT_EQ(beep.tones.size(), 1u);
  EXPECT_EQ(beep.tones[0].hertz, 800);
  EXPECT_EQ(beep.tones[0].length_ms, 100u);
}

TEST(Console, WriteLineScrollsAtTheBottom) {
  const auto result = scripted::run([] {
    console::window(1, 24, 80, 25);
    console::write_line("one");
    console::write_line("two");
    console::write_line("three");
  });
  EXPECT_EQ(result.final_screen.text(24, 1, 5), "three");
  EXPECT_EQ(result.final_screen.text(25, 1, 5), "     ");
  EXPECT_EQ(result.final_screen.text(23, 1, 5), "     ");
  EXPECT_EQ(result.final_screen.cursor_row, 24);
}

struct LineCase {
  const char* name;
  Script script;
  std::string expected;
  std::string echoed; // row 1 after Enter
};

TEST(Console, ReadLine) {
  const LineCase cases[] = {
      {"plain", Script().line("Ann"), "Ann", "Ann"},
      {"backspace", Script().text("Anx").backspace().text("n").enter(), "Ann", "Ann"},
      {"backspace on empty", Script().backspace().line("A"), "A", "A"},
      {"escape erases", Script().text("xyz").esc().line("Bo"), "Bo", "Bo"},
      {"extended keys ignored",
       Script().text("A").ext(scripted::scan_left).ext(scripted::scan_del).line("B"), "AB", "AB"},
      {"control keys ignored", Script().text("A").key(9).key(1).line("B"), "AB", "AB"},
      {"empty", Script().enter(), "", ""},
      {"code page 437", Script().key(0x82).key(0xE1).enter(), "\x82\xE1", "\x82\xE1"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Str<255> line;
    const auto result = scripted::run(
        [&] {
          console::read_line(line);
          console::write("|");
        },
        c.script);
    EXPECT_FALSE(result.script_ran_out) << scripted::describe(result);
    EXPECT_EQ(line.str(), c.expected);
    EXPECT_EQ(result.final_screen.text(1, 1, static_cast<int>(c.echoed.size()) + 1),
              c.echoed + " ");
    EXPECT_EQ(result.final_screen.text(2, 1, 1), "|"); // Enter echoed CR LF
  }
}

TEST(Console, ReadLineLimits) {
  platform::Str<5> short_field;
  platform::Str<255> long_field;
  const auto result = scripted::run(
      [&] {
        console::read_line(short_field);
        console::read_line(long_field);
      },
      Script().line("abcdefgh").line(std::string(300, 'x')));
  EXPECT_EQ(short_field.str(), "abcde");
  EXPECT_EQ(long_field.length(), 255);
  EXPECT_FALSE(result.script_ran_out);
}

TEST(Console, BackspaceAcrossAWrap) {
  const auto result = scripted::run(
      [] {
        console::window(1, 1, 5, 3);
        platform::Str<20> line;
        console::read_line(line);
        EXPECT_EQ(line.str(), "abcd");
      },
      Script().text("abcde").backspace().backspace().text("d").enter());
  EXPECT_EQ(result.final_screen.text(1, 1, 6), "abcd  ");
  EXPECT_EQ(result.final_screen.text(2, 1, 1), " ");
}

TEST(Console, StandardOutput) {
  const auto result = scripted::run([] {
    console::use_standard_output();
    console::write("Recipe processed ");
    console::write_line("1");
    console::write_line();
  });
  EXPECT_EQ(result.standard_output, "Recipe processed 1\n\n");
  EXPECT_EQ(result.final_screen.text(1, 1, 6), "      ");
}

// Standard output is usually a terminal: every byte reaches it as its glyph,
// so text cannot move the cursor, clear, retitle or ring it.
TEST(Console, StandardOutputShowsEveryByteAsItsGlyph) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"\x1b]0;pwned\x07\x1b[2J", "←]0;pwned•←[2J"},
      {"\t\b\r\n\x0c", "○◘♪◙♀"},
      {std::string("\0\x7f", 2), " ⌂"},
      {"Jalape\xa4o \xab", "Jalapeño ½"},
  };
  for (const Case& c : cases) {
    const auto result = scripted::run([&] {
      console::use_standard_output();
      console::write(c.text);
      console::write_line(c.text);
    });
    EXPECT_EQ(result.standard_output, c.shown + c.shown + "\n") << c.shown;
  }
}

} // namespace
