// The page and the highlight bar: every movement key, Space and Alt-Z.
#include "picker_support.h"

namespace picker_test {
namespace {

using namespace picker;
using scripted::Script;

// The page (first and last position shown) and the bar.
struct View {
  // Positions count from 1, and a page in columns fills row by row, so with two columns entry 3
  // stands under entry 1. A page can be shorter than the box: {27, 45, 45} shows 19 entries with
  // the bar on the last.
  int first, last, current;
  bool operator==(const View&) const = default;
};

// gtest uses this to print a failed comparison as three positions, such as {21, 40, 23}.
std::ostream& operator<<(std::ostream& out, const View& v) {
  return out << "{" << v.first << ", " << v.last << ", " << v.current << "}";
}

// Reads the picker's global state, so it means something only once a listing is loaded.
View view() {
  return {state.first_shown, state.last_shown, state.current};
}

// A long_format other than 0 shows one entry per row, and columns then matters only after Space
// switches the format. rows is the height of the list; the zoom cases pass 0 and get the default
// box of eight rows.
struct Layout {
  std::uint8_t long_format, columns, rows;
};
// A page holds 20 entries. 45 entries make 23 rows, the last one half full, so the last page
// begins with row 14, which is entry 27.
constexpr Layout two_by_ten = {0, 2, 10};
// A page holds ten entries, so the last page of 45 begins at 45 - 10 + 1 = 36.
constexpr Layout long_ten = {1, 1, 10};

struct PagingCase {
  const char* what;
  int count;
  Layout layout;
  std::vector<std::uint8_t> keys;
  std::vector<View> views; // after each key
};

// F01, F02, ...: names that sort in their number's order.
std::string numbered(int i) {
  // Without the zero F10 would sort before F2 and positions would no longer match numbers. This
  // holds up to 99; the cases use at most 45.
  return (i < 10 ? "F0" : "F") + std::to_string(i);
}

// Hands key codes straight to dispatch_key and compares positions in the state, so these cases
// depend on no drawn screen. The tests further down that check the screen or the mouse go through
// pick with a script instead.
class PagingTest : public PickerDirTest {
protected:
  // Runs the keys on a listing of count files (no directories) in the layout.
  void check(const PagingCase& c, const std::function<void()>& configure = {}) {
    for (int i = 1; i <= c.count; ++i) file(numbered(i));
    within_machine([&] {
      settings.search_attributes = 0x21;
      settings.long_format = c.layout.long_format;
      settings.short_columns = c.layout.columns;
      settings.list_rows = c.layout.rows;
      // Called after the layout is set and before the listing is prepared, so a case can change
      // settings that Layout has no field for, such as zoom_bottom. The default argument is an
      // empty function, which must not be called.
      if (configure) configure();
      prepare_listing("*.*");
      state.screen_copy = copy_screen();
      load_listing();
      // A file left from an earlier case would shift the positions, so the count is settled before
      // any key is sent.
      ASSERT_EQ(state.count, c.count);
      // Keys and views pair by index; a case with lists of unequal length would read past the end
      // of views or leave some unchecked.
      ASSERT_EQ(c.keys.size(), c.views.size()) << c.what;
      // The state carries over from key to key, so views[k] is the outcome of all keys up to k.
      // One wrong move can therefore make the later views of the same case fail too.
      for (std::size_t k = 0; k < c.keys.size(); ++k) {
        std::int16_t status = 0;
        dispatch_key(c.keys[k], status);
        EXPECT_EQ(view(), c.views[k]) << c.what << ", key " << k + 1;
      }
    });
    // One test calls check several times in the same directory, so each call removes its own
    // files. A failed ASSERT above leaves only the lambda, and this line still runs.
    for (int i = 1; i <= c.count; ++i) fs::remove(dir() / numbered(i));
  }
};

using namespace screen;

// With two columns Right and Left move by one entry, Down and Up by two, and a move off the page
// scrolls by whole rows: Right from 20 on page 1 to 20 gives page 3 to 22 with the bar on 21. A
// move to a position that does not exist leaves the bar alone, as Down from 4 among five entries
// does.
TEST_F(PagingTest, MovementKeys) {
  // PgDn moves page and bar by 20, but the page stops at 27, the start of the last one: from {21,
  // 40, 23} it gives {27, 45, 43}, and from bar 41 the bar stops at 45. PgUp mirrors this: {27,
  // 45, 41} goes to {7, 26, 21}, then {1, 20, 1}. Home and End keep to the bar's row when there
  // are several columns, yet go to the ends of the whole listing when there is one.
  const PagingCase cases[] = {
      {"five entries in two columns",
       5,
       two_by_ten,
       {key_right, key_right, key_right, key_down, key_left, key_down, key_down},
       {{1, 5, 2}, {1, 5, 3}, {1, 5, 4}, {1, 5, 4}, {1, 5, 3}, {1, 5, 5}, {1, 5, 5}}},
      {"Right at a row end scrolls one row",
       45,
       two_by_ten,
       {key_end, key_down, key_down, key_down, key_down, key_down, key_down, key_down, key_down,
        key_down, key_right},
       {{1, 20, 2},
        {1, 20, 4},
        {1, 20, 6},
        {1, 20, 8},
        {1, 20, 10},
        {1, 20, 12},
        {1, 20, 14},
        {1, 20, 16},
        {1, 20, 18},
        {1, 20, 20},
        {3, 22, 21}}},
      {"Down and Right off the page, Up and Left back",
       45,
       two_by_ten,
       {key_ctrl_end, key_ctrl_home, key_down, key_down, key_down, key_down, key_down, key_down,
        key_down, key_down, key_down, key_down, key_up, key_left, key_left, key_up},
       {{27, 45, 45},
        {1, 20, 1},
        {1, 20, 3},
        {1, 20, 5},
        {1, 20, 7},
        {1, 20, 9},
        {1, 20, 11},
        {1, 20, 13},
        {1, 20, 15},
        {1, 20, 17},
        {1, 20, 19},
        {3, 22, 21},
        {3, 22, 19},
        {3, 22, 18},
        {3, 22, 17},
        {3, 22, 15}}},
      {"up over the first row scrolls back",
       45,
       two_by_ten,
       {key_pgdn, key_up, key_left, key_up, key_ctrl_home, key_ctrl_home},
       {{21, 40, 21}, {19, 38, 19}, {17, 36, 18}, {15, 34, 16}, {1, 20, 1}, {1, 20, 1}}},
      {"Ctrl-End with 45 entries",
       45,
       two_by_ten,
       {key_ctrl_end, key_ctrl_end, key_ctrl_home},
       {{27, 45, 45}, {27, 45, 45}, {1, 20, 1}}},
      {"Ctrl-End with 40 entries", 40, two_by_ten, {key_ctrl_end}, {{21, 40, 40}}},
      {"Ctrl-End on the last page moves the bar only",
       15,
       two_by_ten,
       {key_ctrl_end},
       {{1, 15, 15}}},
      {"PgDn through 45 entries",
       45,
       two_by_ten,
       {key_pgdn, key_pgdn, key_pgdn, key_pgdn},
       {{21, 40, 21}, {27, 45, 41}, {27, 45, 45}, {27, 45, 45}}},
      {"PgDn brings the bar into the anchored page",
       45,
       two_by_ten,
       {key_pgdn, key_right, key_right, key_pgdn},
       {{21, 40, 21}, {21, 40, 22}, {21, 40, 23}, {27, 45, 43}}},
      {"PgUp",
       45,
       two_by_ten,
       {key_pgdn, key_pgdn, key_pgup, key_pgup, key_right, key_right, key_pgup, key_pgup},
       {{21, 40, 21},
        {27, 45, 41},
        {7, 26, 21},
        {1, 20, 1},
        {1, 20, 2},
        {1, 20, 3},
        {1, 20, 1},
        {1, 20, 1}}},
      {"Home and End in a row",
       45,
       two_by_ten,
       {key_down, key_end, key_end, key_home, key_home},
       {{1, 20, 3}, {1, 20, 4}, {1, 20, 4}, {1, 20, 3}, {1, 20, 3}}},
      {"End stops at the last entry shown",
       5,
       {0, 3, 10},
       {key_down, key_end, key_home},
       {{1, 5, 4}, {1, 5, 5}, {1, 5, 4}}},
      {"Home and End in one column",
       45,
       long_ten,
       {key_down, key_end, key_end, key_home, key_up, key_pgdn, key_home, key_home},
       {{1, 10, 2},
        {36, 45, 45},
        {36, 45, 45},
        {1, 10, 1},
        {1, 10, 1},
        {11, 20, 11},
        {1, 10, 1},
        {1, 10, 1}}},
      {"End in one column on a single page",
       5,
       long_ten,
       {key_end, key_home},
       {{1, 5, 5}, {1, 5, 1}}},
      {"Down and Up in one column scroll by one",
       45,
       long_ten,
       {key_pgdn, key_up, key_mouse_up, key_mouse_down, key_down},
       {{11, 20, 11}, {10, 19, 10}, {9, 18, 9}, {9, 18, 10}, {9, 18, 11}}},
      {"codes 130 and 131 stay in the bar's row",
       5,
       two_by_ten,
       {key_mouse_right, key_mouse_right, key_mouse_left, key_mouse_left, key_down, key_down,
        key_mouse_right, key_mouse_left},
       {{1, 5, 2}, {1, 5, 2}, {1, 5, 1}, {1, 5, 1}, {1, 5, 3}, {1, 5, 5}, {1, 5, 5}, {1, 5, 5}}},
      {"codes 130 and 131 do nothing in one column",
       5,
       long_ten,
       {key_down, key_mouse_right, key_mouse_left},
       {{1, 5, 2}, {1, 5, 2}, {1, 5, 2}}},
  };
  // Each case makes its own files and loads its own listing, so the order of the table does not
  // matter.
  for (const PagingCase& c : cases) check(c);
}

TEST_F(PagingTest, SpaceKeepsTheBarAndFindsItsPage) {
  // One column of ten rows would put entry 41 at the top of a page 41 to 50, but the last page
  // begins at 36, so the view is 36 to 45. Switching back gives 27 to 45 again, with the bar on 41
  // throughout.
  check({"Space on entry 41 of 45",
         45,
         two_by_ten,
         {key_pgdn, key_pgdn, ' ', ' '},
         {{21, 40, 21}, {27, 45, 41}, {36, 45, 41}, {27, 45, 41}}});
  // Here the listing starts in one column, and the 2 in the layout takes effect at the first
  // Space. Entry 12 lies in the first page of 20, and on the way back in the second page of ten,
  // 11 to 20.
  check({"Space on entry 12 of 45",
         45,
         {1, 2, 10},
         {key_pgdn, key_down, ' ', ' '},
         {{11, 20, 11}, {11, 20, 12}, {1, 20, 12}, {11, 20, 12}}});
  // With the toggle off, Space changes neither the page nor the bar.
  check({"Space disabled", 45, long_ten, {' '}, {{1, 10, 1}}},
        [] { settings.format_toggle_enabled = false; });
}

// A listing as long as positions go: page arithmetic near the end of the
// signed 16-bit range must neither wrap nor lose the bar.
TEST(PagingLimits, TheLongestListingPagesToItsEnd) {
  // Entries are added directly to the listing, without a file for each, so a plain TEST without
  // the directory fixture is enough.
  within_machine([] {
    settings.long_format = false;
    settings.short_columns = 2;
    settings.list_rows = 10;
    prepare_listing("*.*");
    state.screen_copy = copy_screen();
    platform::SearchRec rec;
    rec.name = "F.DAT";
    // The same record is added each time; only the number of entries matters to the page
    // arithmetic.
    for (int i = 0; i < max_entries; ++i) add_found_entry(rec, 0x21);
    ASSERT_EQ(state.count, max_entries);
    state.first_shown = 32741; // the page before the last one, the bar at its end
    // first_shown was set by hand, so the end of the page has to be brought in line with it before
    // a key is handled.
    fit_last_shown();
    state.current = 32760;
    // PgDn would take the bar to 32760 + 20 = 32780, past the largest signed 16-bit value, 32767,
    // so it must stop at the last entry. In two columns that entry is in row 16384, and ten rows
    // back from there the page starts at 32749. In one column it starts at 32767 - 9 = 32758.
    const struct {
      std::uint8_t key;
      View view;
    } steps[] = {
        {key_pgdn, {32749, 32767, 32767}},
        {' ', {32758, 32767, 32767}}, // one column of ten rows
        {' ', {32749, 32767, 32767}},
    };
    for (const auto& step : steps) {
      std::int16_t status = 0;
      dispatch_key(step.key, status);
      EXPECT_EQ(view(), step.view) << "key " << int(step.key);
    }
  });
}

TEST_F(PagingTest, ZoomStretchesTheBoxDownAndBack) {
  // The default box: panel, eight rows, bottom border on row 18.
  const Layout defaults = {1, 5, 0};
  // Zooming adds seven rows, eight to fifteen, so PgDn then moves by 15, to entry 16. Shrinking
  // keeps the first entry shown and cuts the page to 16 to 23; the bar on 17 or 18 is still inside
  // and does not move.
  check({"Alt-Z twice",
         45,
         defaults,
         {key_alt_z, key_pgdn, key_down, key_alt_z, key_alt_z, key_down, key_alt_z},
         {{1, 15, 1},
          {16, 30, 16},
          {16, 30, 17},
          {16, 23, 17},
          {16, 30, 17},
          {16, 30, 18},
          {16, 23, 18}}});
  // End shows 31 to 45 with the bar on 45. Back at eight rows the page is 31 to 38, so the bar has
  // to come up to 38.
  check({"Alt-Z pulls the bar into the shorter page",
         45,
         defaults,
         {key_alt_z, key_end, key_alt_z},
         {{1, 15, 1}, {31, 45, 45}, {31, 38, 38}}});
  // 18 is the row the bottom border is on already, so there is nothing to stretch and the page
  // stays at eight entries.
  check({"zoom bottom not below the box", 45, defaults, {key_alt_z}, {{1, 8, 1}}},
        [] { settings.zoom_bottom = 18; });
  // The screen has 25 rows, so a bottom border on row 26 could not be drawn and the key has no
  // effect.
  check({"zoom bottom below the screen", 45, defaults, {key_alt_z}, {{1, 8, 1}}},
        [] { settings.zoom_bottom = 26; });
  check({"zoom disabled", 45, defaults, {key_alt_z}, {{1, 8, 1}}},
        [] { settings.zoom_enabled = false; });
}

TEST_F(PagingTest, ZoomedBoxOnTheScreen) {
  // The names run from F11 to F22, all with two digits, so they sort in number order.
  for (int i = 1; i <= 12; ++i) file("F" + std::to_string(10 + i));
  // The list starts on row 10, so a bottom border on row 22 leaves rows 10 to 21, exactly one for
  // each of the twelve files.
  const Pick result = pick(Script().ext(scripted::scan_alt_z).key(' ', 0x39).esc(), [] {
    settings.search_attributes = 0x21;
    settings.zoom_bottom = 22;
  });
  // A snapshot is taken before each step of the script: the first before Alt-Z, the second shows
  // its effect, and the third, taken before Esc, shows that of Space.
  ASSERT_EQ(result.run.snapshots.size(), 3u);
  EXPECT_EQ(result.run.snapshots[1].dump(), with_dir(screen_text(R"(




            ┌─────────────────────────────────────────────────────┐
            │ F1 Help           ◄┘ Select            Space Toggle │
            │ C:\TMP\PK######\WORK\*.*                            │
            │ Matching files: 12                   Total bytes: 0 │
            ├─────────────────────────────────────────────────────┤
            │ F11                0    Jun 01,2001    12:00p     A │
            │ F12                0    Jun 01,2001    12:00p     A │
            │ F13                0    Jun 01,2001    12:00p     A │
            │ F14                0    Jun 01,2001    12:00p     A │
            │ F15                0    Jun 01,2001    12:00p     A │
            │ F16                0    Jun 01,2001    12:00p     A │
            │ F17                0    Jun 01,2001    12:00p     A │
            │ F18                0    Jun 01,2001    12:00p     A │
            │ F19                0    Jun 01,2001    12:00p     A │
            │ F20                0    Jun 01,2001    12:00p     A │
            │ F21                0    Jun 01,2001    12:00p     A │
            │ F22                0    Jun 01,2001    12:00p     A │
            └─────────────────────────────────────────────────────┘
)")));
  // Space in the zoomed box: five short columns, the box still down to row 22.
  EXPECT_EQ(result.run.snapshots[2].dump(), with_dir(screen_text(R"(




   ┌──────────────────────────────────────────────────────────────────────┐
   │ F1 Help                   ◄┘ Select                     Space Toggle │
   │ C:\TMP\PK######\WORK\*.*                                             │
   │ Matching files: 12                                    Total bytes: 0 │
   ├──────────────────────────────────────────────────────────────────────┤
   │ F11           F12           F13           F14           F15          │
   │ F16           F17           F18           F19           F20          │
   │ F21           F22                                                    │
   │                                                                      │
   │                                                                      │
   │                                                                      │
   │                                                                      │
   │                                                                      │
   │                                                                      │
   │                                                                      │
   │                                                                      │
   │                                                                      │
   └──────────────────────────────────────────────────────────────────────┘
)")));
}

TEST_F(PagingTest, AShortLastPageClearsTheRowBesideIt) {
  // F11 to F55: entry n is named F followed by n + 10, so the last page, entries 27 to 45, reads
  // F37 to F55.
  for (int i = 1; i <= 45; ++i) file("F" + std::to_string(10 + i));
  const Pick result = pick(Script().ext(scripted::scan_pgdn).ext(scripted::scan_pgdn).esc(), [] {
    // Called first, so that the search attributes assigned after it are the ones in force.
    shell_settings();
    settings.search_attributes = 0x21;
  });
  ASSERT_EQ(result.run.snapshots.size(), 3u);
  // The page before this one, 21 to 40, had F50 at the right of its bottom row. The last page has
  // only F55 in that row, so the cell beside it must be blanked or the old name would remain.
  EXPECT_EQ(result.run.snapshots[2].dump(), with_dir(screen_text(R"(



                        ┌─C:\TMP\PK######\WORK\*.*───┐
                        │ F37           F38          │
                        │ F39           F40          │
                        │ F41           F42          │
                        │ F43           F44          │
                        │ F45           F46          │
                        │ F47           F48          │
                        │ F49           F50          │
                        │ F51           F52          │
                        │ F53           F54          │
                        │ F55                        │
                        └────────────────────────────┘
)")));
  // attribute takes the row first. The list starts on row 5 with entry 27, so entry 41, seven rows
  // on, is on row 12.
  EXPECT_EQ(result.run.snapshots[2].attribute(12, 27), 0x30); // the bar on entry 41, F51
}

// The list holds F11 F12 / F13 F14 / F15 in rows 5 to 7, their names from
// columns 28 and 42; the bar starts on F11. Each script ends with Esc.
TEST_F(PagingTest, TheMouseActsOnTheEntryItClicks) {
  for (int i = 1; i <= 5; ++i) file("F" + std::to_string(10 + i));
  struct Case {
    const char* what;
    Script script;
    const char* chosen;      // "" when Esc ended the pick
    // The column checked is the one left of the name, which the bar covers too: 27 for names at
    // 28, 41 for names at 42.
    int bar_row, bar_column; // where the bar was when Esc came; 0 when it did not
  };
  // click_at takes the column first and then the row, the reverse of bar_row and bar_column. The
  // wheel moves the bar by a row: two steps down and one up go F11, F13, F15, F13, which is row 6.
  // Column 42 of row 7 is the empty place beside F15, so a click there changes nothing.
  const Case cases[] = {
      {"a click on an entry moves the bar", Script().click_at(45, 6), "", 6, 41},
      {"a click on the bar's entry chooses it", Script().click_at(29, 5), "F11", 0, 0},
      {"a click moves, a second one chooses", Script().click_at(42, 6).click_at(42, 6), "F14", 0,
       0},
      {"a double click chooses", Script().double_click_at(28, 7), "F15", 0, 0},
      {"the wheel down", Script().wheel_down(), "", 6, 27},
      {"the wheel down and up", Script().wheel_down().wheel_down().wheel_up(), "", 6, 27},
      {"the wheel up on the first row", Script().wheel_up(), "", 5, 27},
      {"a click on the frame", Script().click_at(25, 6), "", 5, 27},
      {"a click past the last entry", Script().click_at(42, 7), "", 5, 27},
      {"a click outside the box", Script().click_at(10, 20), "", 5, 27},
      {"motion", Script().pointer(42, 6).pointer(28, 7), "", 5, 27},
      {"a click closes the help window and does no more",
       Script().ext(scripted::scan_f1).click_at(42, 6), "", 5, 27},
      {"a right click is Esc", Script().click_at(42, 6, 2), "", 0, 0},
  };
  for (const Case& c : cases) {
    // The script is copied because the cases are const and Esc is appended to it. Where the mouse
    // has already ended the pick, that Esc is not needed.
    const Pick result = pick(Script(c.script).esc(), [] {
      shell_settings();
      settings.search_attributes = 0x21;
    });
    // Keeps what follows the last backslash. Without one, rfind gives npos, npos + 1 is 0, and the
    // whole name is kept, which includes the empty name of a cancelled pick.
    const std::string name = result.name.substr(result.name.rfind('\\') + 1);
    EXPECT_EQ(name, c.chosen) << c.what;
    EXPECT_EQ(result.status, *c.chosen ? pick_ok : pick_cancelled) << c.what;
    // When the mouse ended the pick, Esc was not read, and the last snapshot would not show the
    // bar after the click.
    if (c.bar_row == 0) continue;
    const scripted::Screen& last = result.run.snapshots.back(); // when Esc was read
    EXPECT_EQ(last.attribute(c.bar_row, c.bar_column), 0x30) << c.what << "\n" << last.dump();
    // Matters for the help case: the click must have closed the window, while the bar check above
    // shows that it did not also move the bar to F14.
    EXPECT_EQ(last.dump().find("press any key"), std::string::npos) << c.what;
  }
}

} // namespace
} // namespace picker_test
