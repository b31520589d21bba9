// What the picker draws: the box's place, frame, divider and shadow, the path
// line, the two panels, the entry lines and the help screen.
#include "picker_support.h"
#include "two_heights.h"

namespace picker_test {
namespace {

using namespace picker;
using scripted::Script;

// Each case boots a scripted machine with one adapter and reads the settings that start-up left.
// The colours in the table depend on the adapter: vga and cga share one set, while mono uses just
// 0, 7 and 15. The values written as literals in the loop must come out the same for the three
// adapters.
TEST(Defaults, ColoursFollowTheAdapter) {
  const struct {
    platform::Adapter adapter;
    std::uint8_t frame_fg, frame_bg, title_fg, dir_fg, bar_bg;
  } cases[] = {{platform::Adapter::vga, 7, 1, 14, 14, 3},
               {platform::Adapter::cga, 7, 1, 14, 14, 3},
               {platform::Adapter::mono, 15, 0, 15, 7, 7}};
  for (const auto& c : cases) {
    platform::MachineConfig config;
    config.adapter = c.adapter;
    // within_machine runs start_modules before these steps, so the expectations see untouched
    // start-up values. Nothing may be assigned to settings here first.
    within_machine(
        [&] {
          EXPECT_EQ(settings.frame_fg, c.frame_fg);
          EXPECT_EQ(settings.frame_bg, c.frame_bg);
          EXPECT_EQ(settings.title_fg, c.title_fg);
          EXPECT_EQ(settings.dir_fg, c.dir_fg);
          EXPECT_EQ(settings.bar_bg, c.bar_bg);
          EXPECT_EQ(settings.file_fg, 15);
          EXPECT_EQ(settings.list_bg, 0);
          EXPECT_EQ(settings.bar_fg, 0);
          EXPECT_EQ(settings.search_attributes, 0x31);
          EXPECT_TRUE(settings.long_format);
          EXPECT_EQ(settings.short_columns, 5);
          EXPECT_EQ(settings.zoom_bottom, 25);
          EXPECT_EQ(settings.initial_sort_mode, sort_dos);
          EXPECT_FALSE(settings.pick_directories);
        },
        config);
  }
}

// Two levels of reset are told apart here: picker_defaults puts the settings back but leaves
// key_labels alone, whereas picker_init restores the labels too. A program that wants its own
// labels therefore has to set them after picker_init, which is why pick calls configure after
// start_modules.
TEST(Defaults, StartUpResetsLabels) {
  within_machine([] {
    key_labels.help = "?";
    // Moved away from its default of true, so that the next check can only pass if picker_defaults
    // really wrote it back.
    settings.long_format = false;
    picker_defaults();
    EXPECT_TRUE(settings.long_format);
    EXPECT_EQ(key_labels.help.str(), "?"); // the labels are the caller's
    picker_init();
    EXPECT_EQ(key_labels.help.str(), "F1");
    EXPECT_EQ(key_labels.toggle.str(), "Space");
    EXPECT_EQ(key_labels.dos_order.str(), "Alt-D");
  });
}

// One row of the geometry table: first the settings and the screen height that go in, then the box
// edges, divider row and page size expected from compute_geometry. The initialisers are
// positional, so a field's order must match the rows below; what appears in failure messages.
struct GeometryCase {
  const char* what;
  std::uint8_t long_format, short_columns, left_column, top_row, list_rows, panel;
  int screen_rows;
  int left, right, top, divider, bottom, page_rows;
};

// Checks the arithmetic of compute_geometry without drawing. Rows obey bottom = divider +
// page_rows + 1, and the divider is the top border itself without a panel or four rows lower with
// one. For the defaults that is 5 + 4 = 9 and 9 + 8 + 1 = 18.
TEST(Geometry, PlaceAndSizeOfTheBox) {
  // A short box is 14 columns wide per name column plus 2: two columns give 30 (25 to 54), five
  // give 72 (4 to 75). When rows run short, the panel goes first if that is enough: top 19 with 3
  // rows would end at 27 with the panel, but ends at 23 without it. Top 18 with 8 rows would
  // overrun even without the panel, so that box keeps it and moves up to 12.
  const GeometryCase cases[] = {
      {"shell settings", 0, 2, 0, 4, 10, 0, 25, 25, 54, 4, 4, 15, 10},
      {"defaults", 1, 5, 0, 0, 0, 1, 25, 13, 67, 5, 9, 18, 8},
      {"five short columns", 0, 5, 0, 0, 0, 1, 25, 4, 75, 5, 9, 18, 8},
      {"left column 70 keeps the box on the screen", 0, 2, 70, 4, 10, 0, 25, 51, 80, 4, 4, 15, 10},
      {"left column 3", 0, 2, 3, 4, 10, 0, 25, 3, 32, 4, 4, 15, 10},
      {"left column above 80 centres", 0, 2, 81, 4, 10, 0, 25, 25, 54, 4, 4, 15, 10},
      {"24 list rows give 8", 1, 5, 0, 0, 24, 0, 25, 13, 67, 5, 5, 14, 8},
      {"23 list rows", 1, 5, 0, 1, 23, 0, 25, 13, 67, 1, 1, 25, 23},
      {"top row above the screen gives 5", 1, 5, 0, 24, 3, 0, 25, 13, 67, 5, 5, 9, 3},
      {"no room for the panel", 1, 5, 0, 19, 3, 1, 25, 13, 67, 19, 19, 23, 3},
      {"box moved up without panel", 1, 5, 0, 20, 8, 0, 25, 13, 67, 16, 16, 25, 8},
      {"box moved up with panel", 1, 5, 0, 18, 8, 1, 25, 13, 67, 12, 16, 25, 8},
      {"43 rows", 1, 5, 0, 20, 8, 1, 43, 13, 67, 20, 24, 33, 8},
      {"no short columns gives one", 0, 0, 0, 4, 10, 0, 25, 32, 47, 4, 4, 15, 10},
      {"nine short columns give five", 0, 9, 0, 4, 10, 0, 25, 4, 75, 4, 4, 15, 10},
  };
  for (const GeometryCase& c : cases) {
    platform::MachineConfig config;
    config.screen_rows = c.screen_rows;
    within_machine(
        [&] {
          // Assigned inside the machine because start_modules has just reset the settings; values
          // set before within_machine would be lost.
          settings.long_format = c.long_format;
          settings.short_columns = c.short_columns;
          settings.left_column = c.left_column;
          settings.top_row = c.top_row;
          settings.list_rows = c.list_rows;
          settings.show_info_panel = c.panel;
          // prepare_listing normally copies this flag from the settings before it calls
          // compute_geometry. The test calls compute_geometry directly, so it has to copy the flag
          // itself.
          state.long_shown = c.long_format;
          compute_geometry();
          EXPECT_EQ(state.box_left, c.left) << c.what;
          EXPECT_EQ(state.box_right, c.right) << c.what;
          EXPECT_EQ(state.box_top, c.top) << c.what;
          EXPECT_EQ(state.divider_row, c.divider) << c.what;
          EXPECT_EQ(state.box_bottom, c.bottom) << c.what;
          EXPECT_EQ(state.page_rows, c.page_rows) << c.what;
        },
        config);
  }
}

// A path that is too long loses its start, and a triangle takes one column of the space that is
// left. On the top border 27 columns are free: the 27-character path just fits, while the
// 40-character one becomes the triangle and its last 26 characters. On the panel row one more
// column stays blank before the border, so 25 characters remain.
TEST(PathLine, ALongPathKeepsItsEndBehindATriangle) {
  const struct {
    bool panel;
    const char* path;
    int row;
    std::string shown; // from column box_left + 2
  } cases[] = {
      // 40 characters in a box of width 29 without panel, on the top border.
      {false, "C:\\RECIPES\\LONGNAME\\OTHERDIR\\ABCDEFG\\", 4,
       "\x11GNAME\\OTHERDIR\\ABCDEFG\\*.*\xBB"},
      {false, "C:\\RECIPES\\LONGNAME\\OTH\\", 4, "C:\\RECIPES\\LONGNAME\\OTH\\*.*\xBB"},
      // With the panel it stands on the panel's middle row, one shorter.
      {true, "C:\\RECIPES\\LONGNAME\\OTHERDIR\\ABCDEFG\\", 6,
       "\x11NAME\\OTHERDIR\\ABCDEFG\\*.* \xBA"},
  };
  for (const auto& c : cases) {
    const scripted::Result result = within_machine([&] {
      // The order matters: shell_settings turns the panel off, so the case's value must follow it,
      // and both must precede prepare_listing, which computes the box from the settings.
      shell_settings();
      settings.show_info_panel = c.panel;
      settings.frame_style = 2;
      prepare_listing("*.*");
      // Set after prepare_listing, which replaces the whole state with a fresh one and would wipe
      // the path.
      state.dir_path = c.path;
      draw_list_box();
      draw_path_line();
    });
    // The 28 columns from 27 reach column 54, the right border, so the last character compared
    // also proves that the path did not overwrite the frame.
    EXPECT_EQ(result.final_screen.text(c.row, 27, 28), c.shown) << c.path;
  }
}

// A note is written one row below the divider and two columns right of the box's left edge. With
// the shell settings the divider is row 4, which gives row 5; the flag passed to show_list_note
// selects blinking.
TEST(ListNotes, StandAtTheFirstListRow) {
  const scripted::Result result = within_machine([] {
    shell_settings();
    prepare_listing("*.*");
    show_list_note("Sorting files", true);
    // Shifts the second note to row 11, so that both are still on the final screen to be compared.
    state.divider_row = 10;
    show_list_note("No files ... ", false);
  });
  EXPECT_EQ(result.final_screen.text(5, 27, 13), "Sorting files");
  EXPECT_EQ(result.final_screen.attribute(5, 27), 0x8F); // blinking white on black
  EXPECT_EQ(result.final_screen.text(11, 27, 13), "No files ... ");
  EXPECT_EQ(result.final_screen.attribute(11, 39), 0x0F);
}

// Builds an entry by hand, so that formatting can be tested without files. The braces zero
// whatever fields are not assigned.
FileEntry entry(const char* name, const char* ext, std::int32_t size, std::int32_t time,
                std::uint8_t attr) {
  FileEntry e{};
  e.name = name;
  e.ext = ext;
  e.size = size;
  e.time = time;
  e.attr = attr;
  return e;
}

// The table covers the edges of the long format. Hour 0 prints as 0:30a, not 12:30a, while hour 12
// prints as 12:30p. The nine-digit size 123456789 is cut to its first eight digits. Year 2107 sets
// the top bit of the packed time, making the stored value negative, yet it must still decode. A
// time of 0 has month 0, whose name and blank drop out, so that line is four characters shorter.
TEST(FormatEntry, LongAndShortFormats) {
  const struct {
    FileEntry entry;
    const char* long_text;
  } cases[] = {
      {entry("RECIPES", "TXT", 12345, packed(1994, 3, 5, 21, 7), 0x20),
       "RECIPES.TXT    12345    Mar 05,1994     9:07p     A"},
      {entry("SUB", "", 0, packed(1999, 11, 12, 9, 45), 0x10),
       "SUB            <DIR>    Nov 12,1999     9:45a      "},
      {entry("NOON", "", 1, packed(2000, 1, 31, 12, 30), 0x21),
       "NOON               1    Jan 31,2000    12:30p  R  A"},
      {entry("MIDNIGHT", "", 1, packed(2000, 12, 1, 0, 30), 0x27),
       "MIDNIGHT           1    Dec 01,2000     0:30a  RHSA"},
      {entry("AFTER", "ONE", 1, packed(2107, 7, 4, 13, 5), 0x02),
       "AFTER.ONE          1    Jul 04,2107     1:05p   H  "},
      {entry("BIG", "", 123456789, packed(1980, 1, 1, 23, 59), 0x04),
       "BIG         12345678    Jan 01,1980    11:59p    S "},
      {entry("..", "", 0, packed(1990, 6, 9, 11, 59), 0x10),
       "..             <DIR>    Jun 09,1990    11:59a      "},
      {entry("NODATE", "", 0, 0, 0x00), "NODATE             0    00,1980     0:00a      "},
  };
  within_machine([&] {
    for (const auto& c : cases) {
      state.long_shown = true;
      EXPECT_EQ(format_entry(c.entry).str(), c.long_text);
      // The same entry is formatted again with the flag cleared: the short format is just the name
      // padded to 12 characters, the length of a full 8.3 name with its dot.
      state.long_shown = false;
      EXPECT_EQ(format_entry(c.entry).str(),
                screen::left_justify(entry_name(c.entry), 12, ' ').str());
    }
  });
}

// Each letter has a fixed column, so a missing attribute leaves a blank and the others do not
// shift. 0x37 also contains the directory bit 0x10, which adds no letter.
TEST(FormatEntry, AttributeLetters) {
  EXPECT_EQ(attribute_letters(0x00).str(), "    ");
  EXPECT_EQ(attribute_letters(0x01).str(), "R   ");
  EXPECT_EQ(attribute_letters(0x02).str(), " H  ");
  EXPECT_EQ(attribute_letters(0x04).str(), "  S ");
  EXPECT_EQ(attribute_letters(0x20).str(), "   A");
  EXPECT_EQ(attribute_letters(0x37).str(), "RHSA");
}

// Gives the window tests one known listing: the parent entry, one directory and two files of 10
// and 12345 bytes, which make the panel's total of 12355. The lower-case names show up in upper
// case in the picker.
class WindowTest : public PickerDirTest {
protected:
  void SetUp() override {
    // Must come first: it creates and enters the directory that subdir and file write into.
    PickerDirTest::SetUp();
    subdir("sub");
    file("readme", 10);
    file("recipes.txt", 12345, local_time(1994, 3, 5, 21, 7));
  }
};

// The scripted runs give one snapshot per key, taken before that key takes effect. Snapshot 1 is
// thus the screen after the down key and before Esc, with the bar moved from the parent entry to
// SUB.
TEST_F(WindowTest, DefaultBoxWithTheWidePanel) {
  const Pick result = pick(Script().ext(scripted::scan_down).esc());
  ASSERT_EQ(result.run.snapshots.size(), 2u);
  const scripted::Screen& shown = result.run.snapshots[1];
  // with_dir swaps the eight-character placeholder for the real directory name of the same length,
  // so the frame's columns stay aligned. screen_text supplies the empty rows below the box.
  EXPECT_EQ(shown.dump(), with_dir(screen_text(R"(




            ┌─────────────────────────────────────────────────────┐
            │ F1 Help           ◄┘ Select            Space Toggle │
            │ C:\TMP\PK######\WORK\*.*                            │
            │ Matching files: 2                Total bytes: 12355 │
            ├─────────────────────────────────────────────────────┤
            │ ..             <DIR>    Nov 12,1999     9:45a       │
            │ SUB            <DIR>    Nov 12,1999     9:45a       │
            │ README            10    Jun 01,2001    12:00p     A │
            │ RECIPES.TXT    12345    Mar 05,1994     9:07p     A │
            │                                                     │
            │                                                     │
            │                                                     │
            │                                                     │
            └─────────────────────────────────────────────────────┘
)")));
  EXPECT_EQ(shown.attribute(5, 13), 0x17);  // frame: light grey on blue
  EXPECT_EQ(shown.attribute(6, 15), 0x1E);  // key label: yellow on blue
  EXPECT_EQ(shown.attribute(6, 18), 0x17);  // its text
  EXPECT_EQ(shown.attribute(6, 33), 0x1E);  // the Enter symbol
  EXPECT_EQ(shown.attribute(10, 15), 0x0E); // a directory: yellow on black
  EXPECT_EQ(shown.attribute(11, 14), 0x30); // the bar: black on cyan, both blanks
  EXPECT_EQ(shown.attribute(11, 66), 0x30);
  EXPECT_EQ(shown.attribute(12, 15), 0x0F); // a file: white on black
  EXPECT_EQ(shown.attribute(15, 15), 0x0F); // the empty list area
  EXPECT_FALSE(shown.cursor_visible);
}

// A 30-column box has no room for the wide panel, so the help and toggle hints and the byte total
// are left out. The shadow is offset by one cell: it fills column 55 from row 6, and row 19 from
// column 26.
TEST_F(WindowTest, NarrowPanelDoubleFrameAndShadow) {
  const Pick result = pick(Script().esc(), [] {
    settings.long_format = false;
    settings.short_columns = 2;
    settings.frame_style = 7;
  });
  ASSERT_EQ(result.run.snapshots.size(), 1u);
  const scripted::Screen& shown = result.run.snapshots[0];
  EXPECT_EQ(shown.dump(), with_dir(screen_text(R"(




                        ╔════════════════════════════╗
                        ║ ◄┘ Select                  ║█
                        ║ C:\TMP\PK######\WORK\*.*   ║█
                        ║ Files: 2                   ║█
                        ╠════════════════════════════╣█
                        ║ ..            SUB          ║█
                        ║ README        RECIPES.TXT  ║█
                        ║                            ║█
                        ║                            ║█
                        ║                            ║█
                        ║                            ║█
                        ║                            ║█
                        ║                            ║█
                        ╚════════════════════════════╝█
                         ██████████████████████████████
)")));
  EXPECT_EQ(shown.attribute(6, 55), 0x08); // shadow: dark grey on black
  EXPECT_EQ(shown.attribute(19, 26), 0x08);
  EXPECT_EQ(shown.attribute(5, 55), 0x07); // the blank screen beside the top row
  EXPECT_EQ(shown.attribute(19, 25), 0x07);
}

// Styles from 5 up are a frame plus a shadow: 6 draws the same frame as 1, and 9 the same as 4,
// while 5 has a frame of blanks. The default box puts the corner at row 5 and the divider at row
// 9.
TEST_F(WindowTest, FrameStylesJunctionsAndShadows) {
  const struct {
    std::uint8_t style;
    std::uint8_t corner, left_junction, right_junction, divider;
    bool shadow;
  } cases[] = {
      {1, 0xDA, 0xC3, 0xB4, 0xC4, false}, {2, 0xC9, 0xCC, 0xB9, 0xCD, false},
      {3, 0xD6, 0xC7, 0xB6, 0xC4, false}, {4, 0xD5, 0xC6, 0xB5, 0xCD, false},
      {5, 0x20, 0x20, 0x20, 0x20, true},  {6, 0xDA, 0xC3, 0xB4, 0xC4, true},
      {9, 0xD5, 0xC6, 0xB5, 0xCD, true},
  };
  for (const auto& c : cases) {
    const Pick result = pick(Script().esc(), [&] { settings.frame_style = c.style; });
    ASSERT_EQ(result.run.snapshots.size(), 1u);
    const scripted::Screen& shown = result.run.snapshots[0];
    // Widened to int for the failure messages, since a stream would print a std::uint8_t as a
    // character.
    const int style = c.style;
    EXPECT_EQ(shown.character(5, 13), c.corner) << style;
    EXPECT_EQ(shown.character(9, 13), c.left_junction) << style;
    EXPECT_EQ(shown.character(9, 67), c.right_junction) << style;
    EXPECT_EQ(shown.character(9, 40), c.divider) << style;
    EXPECT_EQ(shown.attribute(9, 13), 0x17) << style;
    // The two cells probe the shadow's two arms: column 68 is just right of the border at 67, and
    // row 19 just below the bottom border at 18.
    EXPECT_EQ(shown.character(10, 68), c.shadow ? 0xDB : ' ') << style;
    EXPECT_EQ(shown.character(19, 14), c.shadow ? 0xDB : ' ') << style;
  }
}

// Zero columns are treated as one, which puts the box at column 32 and its names at 34. With a
// single column, the right key moves the bar down to the next entry.
TEST_F(WindowTest, ShortColumnsOutOfRangeStillList) {
  const Pick result = pick(Script().ext(scripted::scan_right).esc(), [] {
    settings.long_format = false;
    settings.short_columns = 0;
  });
  ASSERT_EQ(result.run.snapshots.size(), 2u);
  EXPECT_EQ(result.run.snapshots[1].text(10, 34, 12), "..          ");
  EXPECT_EQ(result.run.snapshots[1].text(11, 34, 12), "SUB         ");
  EXPECT_EQ(result.run.snapshots[1].attribute(11, 34), 0x30);
}

// From row 20 the box would run off the screen, so it is moved up until its bottom border is on
// row 25. The shadow would need row 26, and then its right-hand arm is dropped as well.
TEST_F(WindowTest, NoShadowAtTheScreenEdge) {
  const Pick result = pick(Script().esc(), [] {
    settings.frame_style = 6;
    settings.top_row = 20;
  });
  ASSERT_EQ(result.run.snapshots.size(), 1u);
  EXPECT_EQ(result.run.snapshots[0].character(25, 13), 0xC0); // bottom border on the last row
  EXPECT_EQ(result.run.snapshots[0].character(20, 68), ' ');
}

// A box that ends on row 24 casts its shadow on row 25 of a 25-row screen;
// on a screen of 24 rows there is no room for it, and the rest is the same.
TEST_F(WindowTest, NoShadowBelowTheLastOf24Rows) {
  std::vector<scripted::Screen> shown;
  for (const int rows : {24, 25}) {
    platform::MachineConfig config;
    config.screen_rows = rows;
    const Pick result = pick(
        Script().esc(),
        [] {
          settings.frame_style = 6;
          // With the panel's four rows and eight list rows the box ends at 11 + 4 + 8 + 1 = 24,
          // the row the test needs.
          settings.top_row = 11;
        },
        "*.*", config);
    ASSERT_EQ(result.run.snapshots.size(), 1u);
    shown.push_back(result.run.snapshots[0]);
  }
  // The references are taken only after the loop, because push_back may move the stored screens.
  const scripted::Screen &short_screen = shown[0], &tall_screen = shown[1];
  for (const scripted::Screen* screen : {&short_screen, &tall_screen})
    EXPECT_EQ(screen->character(24, 13), 0xC0) << "the bottom border on row 24";
  EXPECT_EQ(tall_screen.character(25, 14), 0xDB);
  for (int row = 12; row <= 24; ++row) {
    EXPECT_EQ(tall_screen.character(row, 68), 0xDB) << row;
    EXPECT_EQ(short_screen.character(row, 68), ' ') << row;
  }
  // Column 68 is left out since it holds the shadow on the taller screen; the remaining columns of
  // the 24 shared rows must match.
  for (int row = 1; row <= 24; ++row) {
    test_support::expect_same_cells(short_screen, row, tall_screen, row, 1, 67);
    test_support::expect_same_cells(short_screen, row, tall_screen, row, 69, 80);
  }
}

// Disabled features lose their hint in the panel's top row, and changed labels appear in it. The
// first run hides the help hint and shortens the toggle label.
TEST_F(WindowTest, PanelHintsFollowTheSettingsAndTheLabels) {
  const Pick result = pick(Script().esc(), [] {
    settings.help_enabled = false;
    key_labels.toggle = "Spc";
  });
  ASSERT_EQ(result.run.snapshots.size(), 1u);
  // The Enter symbol moves with the toggle label's length: 12 + 27 - 5.
  EXPECT_EQ(result.run.snapshots[0].text(6, 13, 55),
            "\xB3                    \x11\xD9 Select             Spc Toggle \xB3");
  // Hiding the toggle hint does not move the Enter symbol: it stays at column 33, where the
  // default label puts it.
  const Pick plain = pick(Script().esc(), [] { settings.format_toggle_enabled = false; });
  EXPECT_EQ(plain.run.snapshots[0].text(6, 13, 55),
            "\xB3 F1 Help           \x11\xD9 Select                         \xB3");
}

// F1 opens the help, x closes it, and only the last key reaches the list. The help box has the
// same edges as the default box, 13 to 67 and 5 to 18, so it covers it completely.
TEST_F(WindowTest, HelpScreenOverTheBoxAndBackAfterAKey) {
  const Pick result = pick(Script().ext(scripted::scan_f1).key('x', 0x2D).esc());
  ASSERT_EQ(result.run.snapshots.size(), 3u);
  EXPECT_EQ(result.run.snapshots[1].dump(), screen_text(R"(




            ┌───────────────── press any key ... ─────────────────┐
            │                                                     │
            │   Alt-D   sort in native DOS order                  │
            │   Alt-N   sort alphabetically by file Name          │
            │   Alt-E   sort alphabetically by file Extension     │
            │   Alt-S   sort by file Size                         │
            │   Alt-T   sort by date/Time of file                 │
            │   Alt-O   sort in ascending or descending Order     │
            │                                                     │
            │   Alt-Z   toggle long/short box size                │
            │                                                     │
            │   Alt-C   change to new drive/directory             │
            │   Alt-B   backup to parent directory                │
            └─── Current:  DOS in ASCENDING order (not zoomed) ───┘
)"));
  const scripted::Screen& help = result.run.snapshots[1];
  // 0x97 is the frame's 0x17 with the blink bit 0x80 added.
  EXPECT_EQ(help.attribute(5, 31), 0x97); // blinking
  EXPECT_EQ(help.attribute(7, 17), 0x1E);
  EXPECT_EQ(help.attribute(7, 25), 0x17);
  EXPECT_EQ(help.attribute(18, 18), 0x1E);
  // The key that closed the help did nothing else.
  EXPECT_EQ(result.run.snapshots[2].cells, result.run.snapshots[0].cells);
  EXPECT_EQ(result.status, pick_cancelled);
}

// The program's own key takes row 15, which is blank when no such key is set. Its name starts at
// column 17 and its action at column 25, in line with the Alt keys.
TEST_F(WindowTest, HelpListsTheProgramsOwnKeyInTheOtherKeysColumns) {
  // The first Esc closes the help and the second one cancels the picker.
  const Pick result = pick(Script().ext(scripted::scan_f1).esc().esc(), [] {
    settings.help_key = "Ctrl-C";
    settings.help_key_action = "leave the program";
  });
  ASSERT_EQ(result.run.snapshots.size(), 3u);
  const scripted::Screen& help = result.run.snapshots[1];
  EXPECT_EQ(help.text(15, 13, 55), "\xB3   Ctrl-C  leave the program                         \xB3");
  EXPECT_EQ(help.attribute(15, 17), 0x1E);
  EXPECT_EQ(help.attribute(15, 25), 0x17);
}

// The box is 55 columns wide, so a left column of 30 is pulled back to 26. Disabled groups keep
// their rows in the help, which leaves the other lines where they were: the sort keys give way to
// one notice and the directory keys to blanks.
TEST_F(WindowTest, HelpMovesOntoTheScreenAndListsOnlyEnabledKeys) {
  const Script script = Script().ext(scripted::scan_alt_z).ext(scripted::scan_f1).esc().esc();
  const Pick result = pick(script, [] {
    settings.left_column = 30;
    settings.top_row = 15;
    settings.show_info_panel = false;
    settings.sort_enabled = false;
    settings.dir_change_enabled = false;
    settings.initial_sort_mode = sort_size;
    settings.initial_ascending = false;
    settings.zoom_bottom = 25;
  });
  ASSERT_EQ(result.run.snapshots.size(), 4u);
  const scripted::Screen& help = result.run.snapshots[2];
  // The box is at column 26 and row 15: the help goes to column 11, row 4.
  EXPECT_EQ(help.text(4, 11, 55), "\xDA" + std::string(17, '\xC4') + " press any key ... " +
                                      std::string(17, '\xC4') + "\xBF");
  EXPECT_EQ(help.text(7, 11, 55), "\xB3                   SORTING DISABLED                  \xB3");
  EXPECT_EQ(help.text(13, 11, 55), "\xB3   Alt-Z   toggle long/short box size                \xB3");
  EXPECT_EQ(help.text(15, 11, 55), "\xB3" + std::string(53, ' ') + "\xB3");
  // The footer reports the order in force even with sorting disabled, because the initial mode and
  // direction still apply. Zoomed comes from the Alt-Z sent before F1.
  EXPECT_EQ(help.text(17, 11, 55),
            "\xC0\xC4\xC4\xC4\xC4 Current:  SIZE in DESCENDING order (Zoomed) " +
                std::string(4, '\xC4') + "\xD9");
}

// The help has to save the screen beneath it, and the budget of 4000 + 512 = 4512 bytes leaves
// nothing for that copy. F1 must then change no cell and wait for no key.
TEST_F(WindowTest, HelpWithoutHeapForItsCopyDoesNothing) {
  platform::MachineConfig config;
  config.heap_budget = 25 * 160 + 8 * 64; // the screen copy and the listing only
  const Pick result = pick(Script().ext(scripted::scan_f1).esc(), {}, "*.*", config);
  ASSERT_EQ(result.run.snapshots.size(), 2u);
  EXPECT_EQ(result.run.snapshots[1].cells, result.run.snapshots[0].cells);
  // The script has a single Esc. Had the help opened, it would have used up that key; the
  // cancelled status shows that the list received it.
  EXPECT_EQ(result.status, pick_cancelled);
}

} // namespace
} // namespace picker_test
