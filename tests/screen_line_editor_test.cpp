/*
 * Runs the line editor on a scripted machine: keys are queued, the edit runs to its closing key,
 * and the tests then compare the returned text, the last key, the tones and the screen. Most cases
 * go through one helper that paints the screen with '.' first, so cells the field did not touch
 * can be told from its FAh pads. Snapshot 0 shows the screen before the first key and snapshot n
 * the screen after the nth. Text and attributes are read at 1-based positions, but a snapshot's
 * cursor is 0-based.
 */
#include "platform/console.h"
#include "screen_support.h"

#include <gtest/gtest.h>

#include <string>

using platform::Adapter;
using screen_test::fill_with_dots;
using screen_test::machine;
using screen_test::run_toolkit;
using scripted::Script;

namespace {

const std::string dot = "\xFA";

std::string dots(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += dot;
  return s;
}

struct Edit {
  std::string text;
  int last_key = 0;
  scripted::Result result;
};

// The default field covers columns 5 to 14 of row 3. The script must hold the key that ends the
// edit, Enter or Esc; otherwise the keys run out and the check at the end fails.
Edit edit(std::string start, const Script& script, int column = 5, int row = 3, int width = 10) {
  Edit e;
  e.result = run_toolkit(
      [&] {
        fill_with_dots();
        platform::Str<255> text(start);
        screen::read_line(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row),
                          static_cast<std::uint8_t>(width), text);
        e.text = text.str();
        // Read inside the run, because the start-up of the next run sets the last key back to 0.
        e.last_key = screen::last_edit_key();
      },
      script, machine(Adapter::vga, true));
  EXPECT_FALSE(e.result.script_ran_out) << scripted::describe(e.result);
  return e;
}

TEST(ScreenLineEditor, Settings) {
  screen::LineEditSettings settings;
  run_toolkit([&] { settings = screen::line_edit_settings(); });
  EXPECT_EQ(settings.pad_char, '\xFA');
  EXPECT_EQ(settings.field_fg, 0);
  EXPECT_EQ(settings.field_bg, 7);
  EXPECT_FALSE(settings.insert_at_start);
  // The count and the bit together prove that Enter is the sole key in this set. Esc ends an edit
  // as well, without being listed here.
  EXPECT_EQ(settings.terminator_keys.count(), 1u);
  EXPECT_TRUE(settings.terminator_keys[13]);
}

TEST(ScreenLineEditor, StartsWithTheTextUpperCasedAndPadded) {
  const Edit e = edit("abc", Script().enter());
  const auto& before = e.result.snapshots.at(0);
  // Twelve cells from column 4: one '.' before the field, 3 letters, 7 pads and one '.' after it,
  // so a field one cell too wide or too narrow fails.
  EXPECT_EQ(before.text(3, 4, 12), "." + std::string("ABC") + dots(7) + ".");
  // Black on 7 gives 70h; columns 5 and 14 are the first and last cells, so the pads are coloured
  // like the text.
  EXPECT_EQ(before.attribute(3, 5), 0x70);
  EXPECT_EQ(before.attribute(3, 14), 0x70);
  EXPECT_EQ(before.cursor_column, 7); // fourth cell of the field
  EXPECT_EQ(before.cursor_row, 2);
  EXPECT_EQ(before.cursor_start, 6); // overwrite: underline shape
  EXPECT_EQ(before.cursor_end, 7);
  EXPECT_EQ(e.text, "ABC");
  EXPECT_EQ(e.last_key, 13);
}

TEST(ScreenLineEditor, ALongerTextIsCutToTheField) {
  const Edit e = edit("abcdefghijkl", Script().enter());
  const auto& before = e.result.snapshots.at(0);
  EXPECT_EQ(before.text(3, 5, 11), "ABCDEFGHIJ.");
  // A full field has no cell after its text, so the cursor stays on column 5 + 9 = 14, which is 13
  // when counted from 0.
  EXPECT_EQ(before.cursor_column, 13); // on the 10th cell
  EXPECT_EQ(e.text, "ABCDEFGHIJ");
}

// An edit starts in overwrite mode with the cursor just after the text, so scripts without Home
// act from there. With "ab", two Lefts reach the first cell, the third does nothing, and "z"
// replaces the A.
TEST(ScreenLineEditor, EditingKeys) {
  struct Case {
    const char* name;
    std::string start;
    Script keys;
    std::string text;
  };
  using namespace scripted;
  // As long as the default width, so the cursor starts on the last cell. Overwriting with "zy"
  // puts both letters there, and only the Y remains.
  const std::string full = "abcdefghij";
  const Case cases[] = {
      {"empty field", "", Script(), ""},
      {"typing is upper-cased", "", Script().text("hello"), "HELLO"},
      {"overwrite at home", "abc", Script().ext(scan_home).text("x"), "XBC"},
      {"insert at home", "abc", Script().ext(scan_ins).ext(scan_home).text("x"), "XABC"},
      {"Ins twice is overwrite", "abc",
       Script().ext(scan_ins).ext(scan_ins).ext(scan_home).text("x"), "XBC"},
      {"left", "abc", Script().ext(scan_left).ext(scan_left).text("z"), "AZC"},
      {"left stops at the first cell", "ab",
       Script().ext(scan_left).ext(scan_left).ext(scan_left).text("z"), "ZB"},
      {"right stops one past the text", "abc",
       Script()
           .ext(scan_home)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .text("z"),
       "ABCZ"},
      {"right stops at the last cell", full,
       Script()
           .ext(scan_home)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .ext(scan_right)
           .text("z"),
       "ABCDEFGHIZ"},
      {"end of a short text", "abc", Script().ext(scan_home).ext(scan_end).text("z"), "ABCZ"},
      {"end of a full field", full, Script().ext(scan_home).ext(scan_end).text("z"), "ABCDEFGHIZ"},
      {"del", "abc", Script().ext(scan_home).ext(scan_del), "BC"},
      {"del past the end", "abc", Script().ext(scan_del), "ABC"},
      {"backspace", "abc", Script().backspace(), "AB"},
      {"backspace at the first cell", "abc", Script().ext(scan_home).backspace(), "ABC"},
      {"backspace inside", "abc", Script().ext(scan_left).backspace(), "AC"},
      {"Alt-D empties", "abc", Script().ext(scan_alt_d).text("x"), "X"},
      {"full field, insert", full, Script().ext(scan_ins).ext(scan_home).text("zy"), "ABCDEFGHIJ"},
      {"full field, overwrite at the last cell", full, Script().text("zy"), "ABCDEFGHIY"},
      {"insert fills up then stops", "abcdefgh", Script().ext(scan_ins).text("xyz"), "ABCDEFGHXY"},
      {"codes 130 and 131 move left and right", "abc",
       Script().key(130).key(130).key(131).text("q"), "ABQ"},
      {"pointer motion moves nothing", "abc", Script().pointer(10, 5).pointer(70, 5).text("q"),
       "ABCQ"},
  };
  for (const Case& c : cases) {
    const Edit e = edit(c.start, Script(c.keys).enter());
    EXPECT_EQ(e.text, c.text) << c.name;
    EXPECT_EQ(e.last_key, 13) << c.name;
    // Keys that are known but can do nothing, such as Left on the first cell or a letter inserted
    // into a full field, stay silent; only refused keys beep.
    EXPECT_TRUE(e.result.tones.empty()) << c.name;
  }
}

TEST(ScreenLineEditor, RedrawsAndPlacesTheCursorAsItEdits) {
  const Edit e = edit("abc", Script().ext(scripted::scan_home).ext(scripted::scan_del).enter());
  const auto& after_home = e.result.snapshots.at(1);
  EXPECT_EQ(after_home.cursor_column, 4);
  const auto& after_del = e.result.snapshots.at(2);
  // The cell freed by the deletion must show a pad again, not the old C.
  EXPECT_EQ(after_del.text(3, 5, 10), "BC" + dots(8));
  EXPECT_EQ(after_del.cursor_column, 4);
}

TEST(ScreenLineEditor, InsertModeShowsTheHalfCursor) {
  const Edit e = edit("abc", Script().ext(scripted::scan_ins).enter());
  EXPECT_EQ(e.result.snapshots.at(1).cursor_start, 4);
  EXPECT_EQ(e.result.snapshots.at(1).cursor_end, 7);
}

TEST(ScreenLineEditor, EscReturnsTheUpperCasedOriginal) {
  // 100 characters fit the 255-character string, so the cut to 80 (50 A and 30 B) comes from the
  // editor. The field's width of 10 does not shorten what Esc gives back.
  const std::string start = std::string(50, 'a') + std::string(50, 'b');
  const Edit e = edit(start, Script().text("xyz").ext(scripted::scan_alt_d).esc());
  const std::string expected = std::string(50, 'A') + std::string(30, 'B');
  EXPECT_EQ(e.text, expected);
  EXPECT_EQ(e.last_key, 27);
  // Redrawn with the whole original, past the field's end.
  const auto& s = e.result.final_screen;
  // Columns 5 to 80 of row 3 take 76 characters; the other 4 go on at column 1 of row 4, and the
  // '.' after them shows that the drawing stops there.
  EXPECT_EQ(s.text(3, 5, 76), expected.substr(0, 76));
  EXPECT_EQ(s.text(4, 1, 5), expected.substr(76, 4) + ".");
}

TEST(ScreenLineEditor, EnterRedrawsTheEditedText) {
  const Edit e = edit("abc", Script().ext(scripted::scan_alt_d).text("q").enter());
  EXPECT_EQ(e.result.final_screen.text(3, 5, 10), "Q" + dots(9));
}

TEST(ScreenLineEditor, RefusedKeysBeep) {
  using namespace scripted;
  // One key for each script, so exactly one tone is expected from each.
  const Script refused[] = {
      Script().ext(scan_up),    Script().ext(scan_down), Script().ext(scan_pgup),
      Script().ext(scan_pgdn),  Script().key(9),         Script().ext(scan_f1),
      Script().key(127),        Script().click(1),       Script().click(2),
      Script().ext(scan_alt_b), Script().key(200),       Script().key(1),
  };
  for (const Script& keys : refused) {
    const Edit e = edit("abc", Script(keys).enter());
    // Fatal, because the next lines index the first tone.
    ASSERT_EQ(e.result.tones.size(), 1u) << scripted::describe(e.result);
    EXPECT_EQ(e.result.tones[0].hertz, 500);
    EXPECT_EQ(e.result.tones[0].length_ms, 50u);
    EXPECT_EQ(e.text, "ABC");
  }
}

TEST(ScreenLineEditor, TheWheelIsIgnoredSilently) {
  // The helper's machine has a mouse; unlike the clicks refused above, wheel turns make no tone.
  const Edit e = edit("abc", Script().wheel_up().wheel_down().enter());
  EXPECT_TRUE(e.result.tones.empty());
  EXPECT_EQ(e.text, "ABC");
}

TEST(ScreenLineEditor, FieldPosition) {
  struct Case {
    int column, row, width, shown_column, shown_row;
  };
  // A field may end at column 79 at most: 40 with width 53 would end at 92, so it starts at 27. 71
  // with width 10 would end at 80 and moves to 70, while 70 ends at 79 and stays. Column 0 becomes
  // 2, and a row of 0 or 26 becomes 2.
  const Case cases[] = {
      {40, 5, 53, 27, 5}, // would pass column 80: ends at column 79
      {0, 5, 53, 2, 5},   // column 0
      {0, 5, 10, 2, 5},   {71, 5, 10, 70, 5}, {70, 5, 10, 70, 5}, {5, 0, 10, 5, 2}, // row 0
      {5, 26, 10, 5, 2}, // below the screen
      {5, 25, 10, 5, 25},
  };
  for (const Case& c : cases) {
    const Edit e = edit("", Script().enter(), c.column, c.row, c.width);
    const auto& s = e.result.snapshots.at(0);
    const std::string field = dots(c.width);
    // Starts one cell left of the field, so the '.' proves that it does not begin sooner.
    EXPECT_EQ(s.text(c.shown_row, c.shown_column - 1, c.width + 1), "." + field)
        << c.column << "," << c.row << " width " << c.width;
    EXPECT_EQ(s.cursor_column, c.shown_column - 1);
    EXPECT_EQ(s.cursor_row, c.shown_row - 1);
  }
}

TEST(ScreenLineEditor, CursorOnTheFieldWhileAConsoleWindowIsSet) {
  const auto result = run_toolkit(
      [] {
        platform::console::window(10, 8, 70, 20);
        platform::Str<255> text = "ab";
        screen::read_line(20, 4, 10, text);
      },
      Script().enter(), machine());
  // Column 20 plus two letters is 22, or 21 from 0, and row 4 is 3: the window's origin is not
  // added to the cursor's place.
  EXPECT_EQ(result.snapshots.at(0).cursor_column, 21);
  EXPECT_EQ(result.snapshots.at(0).cursor_row, 3);
}

TEST(ScreenLineEditor, PutsTheCursorBack) {
  std::uint8_t column, row, start, end;
  run_toolkit(
      [&] {
        screen::place_cursor(7, 20);
        screen::set_cursor_shape(2, 5);
        platform::Str<255> text = "ab";
        screen::read_line(5, 3, 10, text);
        // Asked within the run, after the edit has moved the cursor and ended through Esc, so both
        // the place and the shape must have been restored.
        screen::find_cursor(column, row, start, end);
      },
      Script().text("x").esc(), machine());
  EXPECT_EQ(column, 7);
  EXPECT_EQ(row, 20);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 5);
}

TEST(ScreenLineEditor, TheStartUpResetsTheLastKey) {
  EXPECT_EQ(edit("abc", Script().esc()).last_key, 27);
  // Starts at -1, so the 0 expected below can only come from the toolkit.
  int after_init = -1;
  run_toolkit([&] { after_init = screen::last_edit_key(); });
  EXPECT_EQ(after_init, 0);
}

} // namespace
