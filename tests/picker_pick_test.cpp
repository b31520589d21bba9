// pick_file from the outside: what comes back for each way of leaving it,
// directory changes, typed names, the prompts, and the screen afterwards.
#include "picker_support.h"

namespace picker_test {
namespace {

using namespace picker;
using scripted::Script;

// Alt-D depends on where it is pressed: inside a prompt it empties the field, while in the listing
// it puts the entries back in search order.
constexpr std::uint8_t alt_b = scripted::scan_alt_b, alt_c = scripted::scan_alt_c,
                       alt_d = scripted::scan_alt_d;

// In the shell's layout (entries at rows 5 to 14, columns 27 and 41) and
// name order the test directory shows:
//   ..        A.TXT
//   B.BAK     NOTES
//   RECIPES
class PickTest : public PickerDirTest {
protected:
  // The listings, the bar movements and the pictures below all follow from exactly these entries.
  // One more file here would shift the names after it and send the scripts' arrow keys to other
  // entries.
  void SetUp() override {
    PickerDirTest::SetUp();
    subdir("recipes");
    file("recipes/soup.txt", 1);
    file("recipes/old.bak", 2);
    file("a.txt", 3);
    file("b.bak", 4);
    file("notes", 5);
  }

  // Plain joining, with no change of case and no check that the file exists, so names are passed
  // as the picker returns them, in capitals. dos_dir() already ends in a backslash: "A.TXT" gives
  // C:\TMP\PK######\WORK\A.TXT.
  std::string path_of(std::string_view name) const { return dos_dir() + std::string(name); }
};

// Text of all 25 rows, with the box's top border on row 4 and its left edge in column 25. A dump
// holds no colours, so a match says nothing about where the bar is; tests that care read an
// attribute as well.
const std::string shell_screen = screen_text(R"(



                        ┌─C:\TMP\PK######\WORK\*.*───┐
                        │ ..            A.TXT        │
                        │ B.BAK         NOTES        │
                        │ RECIPES                    │
                        │                            │
                        │                            │
                        │                            │
                        │                            │
                        │                            │
                        │                            │
                        │                            │
                        └────────────────────────────┘
)");

TEST_F(PickTest, EnterOnAFileReturnsItsPathAndRestoresScreenAndCursor) {
  // The lambda sets the scene before the picker starts: text in white on red, a cursor position
  // and a cursor shape, all of which have to be found again afterwards.
  const Pick result = pick(Script().ext(scripted::scan_right).enter(), [] {
    screen::write_at(1, 1, 15, 4, "BEFORE");
    screen::place_cursor(10, 20);
    screen::set_cursor_shape(4, 7);
    shell_settings();
  });
  EXPECT_EQ(result.status, pick_ok);
  EXPECT_EQ(result.name, path_of("A.TXT"));
  // A snapshot is the screen as a key finds it, so a script of n keys leaves n of them. Here [0]
  // is the first listing, before Right, and [1] shows the bar moved, before Enter. The effect of
  // the last key shows only in final_screen.
  ASSERT_EQ(result.run.snapshots.size(), 2u);
  // shell_screen begins with the newline of its blank first row, which here ends the BEFORE line.
  // The word therefore lands on row 1 and the box stays on row 4.
  EXPECT_EQ(result.run.snapshots[0].dump(), with_dir(screen_text("\nBEFORE" + shell_screen)));
  // 0x30 is black on cyan, the bar. Row 5, column 41 is the second entry, A.TXT.
  EXPECT_EQ(result.run.snapshots[1].attribute(5, 41), 0x30);
  const scripted::Screen& after = result.run.final_screen;
  EXPECT_EQ(after.dump(), screen_text("\nBEFORE\n"));
  EXPECT_EQ(after.attribute(1, 1), 0x4F);
  // place_cursor takes column then row, counted from 1, while the recorded cursor counts from 0:
  // (10, 20) comes back as row 19, column 9.
  EXPECT_EQ(after.cursor_row, 19);
  EXPECT_EQ(after.cursor_column, 9);
  EXPECT_TRUE(after.cursor_visible);
  EXPECT_EQ(after.cursor_start, 4);
  EXPECT_EQ(after.cursor_end, 7);
}

TEST_F(PickTest, AnAliasNameOpensItsHostFile) {
  file("Long File Name.text", 7);
  // Entries run across the two columns, so Down moves two places and Right one: from entry 1 to 3,
  // then to 4, the alias.
  const Pick result = pick(Script().ext(scripted::scan_down).ext(scripted::scan_right).enter(),
                           shell_settings); // .. A.TXT B.BAK LONGFI~1.TEX NOTES RECIPES
  ASSERT_EQ(result.name, path_of("LONGFI~1.TEX"));
  std::string host;
  // The alias exists only on the DOS side. Resolving the returned name shows that a caller can
  // open the result and reach the file with the long name.
  ASSERT_EQ(platform::resolve_path(result.name, false, host), platform::dos_ok);
  EXPECT_EQ(fs::path(host), dir() / "Long File Name.text");
}

TEST_F(PickTest, WithoutRestoreTheBoxStaysButTheCursorComesBack) {
  const Pick result = pick(Script().ext(scripted::scan_right).enter(), [] {
    screen::place_cursor(3, 2);
    shell_settings();
    // Switched off after shell_settings(), so that nothing set there can override it.
    settings.restore_screen = false;
  });
  EXPECT_EQ(result.name, path_of("A.TXT"));
  EXPECT_EQ(result.run.final_screen.dump(), with_dir(shell_screen));
  // The bar is left on the chosen entry too, since the box stays as the last key found it.
  EXPECT_EQ(result.run.final_screen.attribute(5, 41), 0x30);
  EXPECT_EQ(result.run.final_screen.cursor_row, 1);
  EXPECT_EQ(result.run.final_screen.cursor_column, 2);
  EXPECT_TRUE(result.run.final_screen.cursor_visible);
}

TEST_F(PickTest, DirectoriesAreEnteredAndLeft) {
  // The bar goes from entry 1 to 3 to 5. A newly entered directory starts with the bar on "..", so
  // the second Enter leads straight back out.
  const Script script = Script()
                            .ext(scripted::scan_down)
                            .ext(scripted::scan_down) // RECIPES
                            .enter()
                            .enter() // ".."
                            .esc();
  const Pick result = pick(script, shell_settings);
  EXPECT_EQ(result.status, pick_cancelled);
  EXPECT_EQ(result.name, "");
  ASSERT_EQ(result.run.snapshots.size(), 5u);
  const auto& s = result.run.snapshots;
  // The full title has 32 characters and the border has room for 27. It loses its front: the arrow
  // \x11 stands for the dropped "C:\TMP", and the last 26 characters follow.
  EXPECT_EQ(s[3].text(4, 25, 30), with_dir("\xDA\xC4\x11\\PK######\\WORK\\RECIPES\\*.*\xBF"));
  EXPECT_EQ(s[3].text(5, 27, 26), "..            OLD.BAK     ");
  EXPECT_EQ(s[3].text(6, 27, 12), "SOUP.TXT    ");
  EXPECT_EQ(s[4].dump(), with_dir(shell_screen));
}

TEST_F(PickTest, ParentEntryOfADirectoryNamedFromTheCurrentOne) {
  // RECIPES, then its parent WORK, then the parent of WORK.
  const Pick result = pick(Script().enter().enter().esc(), shell_settings, "RECIPES\\");
  ASSERT_EQ(result.run.snapshots.size(), 3u);
  EXPECT_EQ(result.run.snapshots[1].dump(), with_dir(shell_screen));
  // The border character after the 19 characters of the path proves that the title ends there,
  // with nothing left over from the longer one before.
  EXPECT_EQ(result.run.snapshots[2].text(4, 27, 20), with_dir("C:\\TMP\\PK######\\*.*\xC4"));
  EXPECT_EQ(result.run.snapshots[2].text(5, 27, 26), "..            WORK        ");
}

TEST_F(PickTest, ParentKeyGoesUpButNotAboveTheRoot) {
  const Pick sub = pick(Script().ext(alt_b).esc(), shell_settings, path_of("RECIPES\\*.BAK"));
  ASSERT_EQ(sub.run.snapshots.size(), 2u);
  const std::string path = dos_dir() + "RECIPES\\*.BAK";
  // This path has 34 characters, so the cut falls inside the PK###### name. The expected text is
  // therefore taken from the real path instead of being filled in by with_dir.
  EXPECT_EQ(sub.run.snapshots[0].text(4, 27, 27), "\x11" + path.substr(path.size() - 26));
  EXPECT_EQ(sub.run.snapshots[0].text(5, 27, 26), "..            OLD.BAK     ");
  // WORK with the same mask: its directories only.
  EXPECT_EQ(sub.run.snapshots[1].text(4, 27, 28),
            with_dir("C:\\TMP\\PK######\\WORK\\*.BAK\xC4\xBF"));
  EXPECT_EQ(sub.run.snapshots[1].text(5, 27, 26), "..            B.BAK       ");

  // What the root holds is not set up here, so apart from the title the second screen is only
  // compared with the first: Alt-B at the root must change nothing.
  const Pick root = pick(Script().ext(alt_b).esc(), shell_settings, "C:\\");
  ASSERT_EQ(root.run.snapshots.size(), 2u);
  EXPECT_EQ(root.run.snapshots[0].text(4, 27, 6), "C:\\*.*");
  EXPECT_EQ(root.run.snapshots[1].cells, root.run.snapshots[0].cells);
}

TEST_F(PickTest, ChangeDirectoryPromptListsTheNewPlace) {
  const Script script = Script()
                            .ext(alt_c)
                            .ext(alt_d) // empty the field
                            .line(path_of("RECIPES\\*.TXT"))
                            .ext(scripted::scan_right)
                            .enter();
  const Pick result = pick(script, shell_settings);
  // Guards the index below: a fatal check stops the test here instead of reading past the end of
  // the snapshots.
  ASSERT_GE(result.run.snapshots.size(), 2u);
  const scripted::Screen& prompt = result.run.snapshots[1];
  EXPECT_EQ(prompt.text(4, 25, 55), "\xC9" + std::string(16, '\xCD') + "  Directory of Files  " +
                                        std::string(15, '\xCD') + "\xBB");
  // The field is 53 cells wide: 24 characters of path and mask, then 29 fill dots.
  EXPECT_EQ(prompt.text(5, 25, 55), with_dir("\xBA"
                                             "C:\\TMP\\PK######\\WORK\\*.*" +
                                             std::string(29, '\xFA') + "\xBA"));
  EXPECT_EQ(prompt.attribute(5, 26), 0x70);
  // The prompt covers rows 4 to 6, so row 7 still shows the listing's RECIPES line.
  EXPECT_EQ(prompt.text(7, 25, 3), "\xB3 R"); // the list box below
  EXPECT_EQ(result.name, path_of("RECIPES\\SOUP.TXT"));
  EXPECT_TRUE(result.run.tones.empty());
}

TEST_F(PickTest, ChangeDirectoryToNowhereSoundsAndListsThePreviousPlace) {
  const Script script = Script().ext(alt_c).ext(alt_d).line("C:\\NOWHERE\\*.*").esc();
  const Pick result = pick(script, shell_settings);
  EXPECT_EQ(result.status, pick_cancelled);
  ASSERT_EQ(result.run.tones.size(), 1u);
  EXPECT_EQ(result.run.tones[0].hertz, 800);
  EXPECT_EQ(result.run.tones[0].length_ms, 200u);
  // The last snapshot is the one Esc found, after the failed change: the old directory and the old
  // mask are back.
  EXPECT_EQ(result.run.snapshots.back().dump(), with_dir(shell_screen));
}

TEST_F(PickTest, EscapeFromThePromptsChangesNothing) {
  const Pick result = pick(Script().ext(alt_c).esc().key('x', 0x2D).esc().esc(), shell_settings);
  EXPECT_EQ(result.status, pick_cancelled);
  // The five screens are listing, directory prompt, listing, name prompt, listing. Esc in a prompt
  // closes just that prompt; the last one, pressed in the listing, cancels the call.
  ASSERT_EQ(result.run.snapshots.size(), 5u);
  EXPECT_EQ(result.run.snapshots[2].dump(), with_dir(shell_screen));
  EXPECT_EQ(result.run.snapshots[4].dump(), with_dir(shell_screen));
}

TEST_F(PickTest, TypedNames) {
  // A bare name is completed with the start directory, while a name that holds a drive or a
  // separator comes back as typed, in capitals and with its own kind of slash.
  const struct {
    const char* typed; // its first key opens the prompt
    std::string name;
  } cases[] = {
      {"recipes.txt", path_of("RECIPES.TXT")}, // whether or not it exists
      {"c:\\other\\x.txt", "C:\\OTHER\\X.TXT"},
      {"other\\x.txt", "OTHER\\X.TXT"},
      // '/' separates directories as '\\' does, and makes a name absolute.
      {"/tmp/x.txt", "/TMP/X.TXT"},
      {"other/x.txt", "OTHER/X.TXT"},
  };
  for (const auto& c : cases) {
    const Pick result = pick(Script().line(c.typed), shell_settings);
    EXPECT_EQ(result.status, pick_ok) << c.typed;
    EXPECT_EQ(result.name, c.name) << c.typed;
    const scripted::Screen& prompt = result.run.snapshots[1];
    EXPECT_EQ(prompt.text(4, 25, 55), "\xC9" + std::string(13, '\xCD') +
                                          "  Enter filename (or Esc)  " + std::string(13, '\xCD') +
                                          "\xBB");
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(c.typed[0])));
    EXPECT_EQ(prompt.text(5, 26, 3), std::string(1, first) + "\xFA\xFA");
    EXPECT_EQ(prompt.cursor_column, 26); // on the second cell of the field
    EXPECT_TRUE(prompt.cursor_visible);
  }
}

TEST_F(PickTest, ATypedWildcardListsTheStartDirectory) {
  const Script script = Script()
                            .ext(scripted::scan_down)
                            .ext(scripted::scan_down)
                            .enter() // into RECIPES
                            .text("*")
                            .line(".bak")
                            .ext(scripted::scan_right)
                            .enter();
  // The wildcard is typed while RECIPES is on show, yet it applies to the start directory, WORK.
  // Taken from RECIPES it would have found OLD.BAK instead of B.BAK.
  const Pick result = pick(script, shell_settings);
  EXPECT_EQ(result.name, path_of("B.BAK"));
  // The last snapshot is what Enter found and the one before it what Right found, which is the
  // fresh listing.
  const scripted::Screen& listed = result.run.snapshots[result.run.snapshots.size() - 2];
  EXPECT_EQ(listed.text(4, 27, 28), with_dir("C:\\TMP\\PK######\\WORK\\*.BAK\xC4\xBF"));
  EXPECT_EQ(listed.text(5, 27, 26), "..            B.BAK       ");
  // The mask selects files only: RECIPES is listed although it does not match *.BAK.
  EXPECT_EQ(listed.text(6, 27, 12), "RECIPES     ");
}

TEST_F(PickTest, ATypedDriveIsListedWithAllFiles) {
  // Drive A is not there: the start directory is listed instead.
  const Pick result = pick(Script().key('a', 0x1E).line(":").esc(), shell_settings, "*.TXT");
  ASSERT_EQ(result.run.snapshots.size(), 4u);
  EXPECT_EQ(result.run.snapshots[0].text(4, 27, 27),
            with_dir("C:\\TMP\\PK######\\WORK\\*.TXT\xC4"));
  // The title shows *.* again, so a bare drive drops the *.TXT mask that the call began with.
  EXPECT_EQ(result.run.snapshots[3].dump(), with_dir(shell_screen));
}

TEST_F(PickTest, PickDirectoriesReturnsTheDirectory) {
  const auto configure = [] {
    shell_settings();
    settings.pick_directories = true;
  };
  // Enter on a directory now ends the call instead of opening it, and the name comes back without
  // a trailing backslash.
  const Pick dir =
      pick(Script().ext(scripted::scan_down).ext(scripted::scan_down).enter(), configure);
  EXPECT_EQ(dir.status, pick_ok);
  EXPECT_EQ(dir.name, path_of("RECIPES"));
  const Pick parent = pick(Script().enter(), configure);
  // Six characters go, "\WORK\", which leaves the parent without its backslash.
  EXPECT_EQ(parent.name, dos_dir().substr(0, dos_dir().size() - 6));
  // Files can still be chosen in this mode.
  const Pick file = pick(Script().ext(scripted::scan_down).enter(), configure);
  EXPECT_EQ(file.name, path_of("B.BAK"));
  // The root keeps its backslash: "C:" alone would name the current directory.
  const Pick root = pick(
      Script().enter(), [] { settings.pick_directories = true; }, "C:\\TMP\\");
  EXPECT_EQ(root.name, "C:\\");
}

TEST_F(PickTest, MaskArgumentForms) {
  // Five characters go, "WORK\", so the parent keeps its backslash, as dir_path does in each case
  // below.
  const std::string parent = dos_dir().substr(0, dos_dir().size() - 5);
  within_machine([&] {
    const struct {
      const char* pattern;
      std::string dir_path, mask;
    } cases[] = {
        {"*.*", dos_dir(), "*.*"},
        {"*.TXT", dos_dir(), "*.TXT"},
        {"C:\\RECIPES\\*.TXT", "C:\\RECIPES\\", "*.TXT"},
        {"C:\\RECIPES\\", "C:\\RECIPES\\", "*.*"},
        {"A:*.TXT", dos_dir(), "*.TXT"}, // no drive A: the start directory
        {"C:*.TXT", dos_dir(), "*.TXT"},
        {"c:", dos_dir(), "*.*"},
        {"C:\\A\\LONGERTHANTWELVE.TXT", "C:\\A\\", "LONGERTHANTW"},
        // Directories named from the current one, or with "." and "..", are
        // listed under their full name, so ".." and Alt-B reach the true parent.
        {"RECIPES\\", dos_dir() + "RECIPES\\", "*.*"},
        {"RECIPES\\*.TXT", dos_dir() + "RECIPES\\", "*.TXT"},
        {"C:RECIPES\\", dos_dir() + "RECIPES\\", "*.*"},
        {".\\RECIPES\\..\\*.TXT", dos_dir(), "*.TXT"},
        {"..\\", parent, "*.*"},
        {"\\TMP\\", "C:\\TMP\\", "*.*"},
        {"C:\\A\\.\\..\\..\\", "C:\\", "*.*"},
        // '/' as well.
        {"/TMP/", "C:\\TMP\\", "*.*"},
        {"/TMP/*.TXT", "C:\\TMP\\", "*.TXT"},
        {"C:/TMP/./", "C:\\TMP\\", "*.*"},
        {"RECIPES/*.TXT", dos_dir() + "RECIPES\\", "*.TXT"},
        {"RECIPES\\../RECIPES/", dos_dir() + "RECIPES\\", "*.*"},
    };
    for (const auto& c : cases) {
      prepare_listing(c.pattern);
      EXPECT_EQ(state.dir_path.str(), c.dir_path) << c.pattern;
      EXPECT_EQ(state.mask.str(), c.mask) << c.pattern;
    }
  });
}

TEST(PathOperations, BackslashesAndParents) {
  EXPECT_EQ(add_backslash("").str(), "\\");
  EXPECT_EQ(add_backslash("C:\\").str(), "C:\\");
  EXPECT_EQ(add_backslash("C:\\A").str(), "C:\\A\\");
  EXPECT_EQ(strip_backslash("C:\\A\\").str(), "C:\\A");
  EXPECT_EQ(strip_backslash("C:\\A").str(), "C:\\A");
  // Argument and result both end in a backslash, so the result can be passed in again to climb
  // another level.
  EXPECT_EQ(parent_path("C:\\A\\B\\").str(), "C:\\A\\");
  EXPECT_EQ(parent_path("C:\\A\\").str(), "C:\\");
}

TEST_F(PickTest, LeavingWithEscapeOrTheMouseButtons) {
  EXPECT_EQ(pick(Script().esc(), shell_settings).status, pick_cancelled);
  // Column 10 lies outside the box: the right button cancels without pointing at an entry.
  const Pick right = pick(Script().click_at(10, 20, 2), shell_settings);
  EXPECT_EQ(right.status, pick_cancelled);
  EXPECT_EQ(right.name, "");
  // click_at takes column then row. Right has already put the bar on A.TXT, so the click lands on
  // the entry under the bar and chooses it.
  const Pick left = pick(Script().ext(scripted::scan_right).click_at(42, 5), shell_settings);
  EXPECT_EQ(left.status, pick_ok);
  EXPECT_EQ(left.name, path_of("A.TXT"));
}

TEST_F(PickTest, DisabledKeysDoNothing) {
  const struct {
    const char* what;
    Script keys;
    std::function<void()> disable;
  } cases[] = {
      {"F1", Script().ext(scripted::scan_f1), [] { settings.help_enabled = false; }},
      {"Alt-C", Script().ext(alt_c), [] { settings.dir_change_enabled = false; }},
      {"Alt-B", Script().ext(alt_b), [] { settings.dir_change_enabled = false; }},
      {"typing", Script().key('q', 0x10), [] { settings.typed_entry_enabled = false; }},
      {"unknown key", Script().ext(scripted::scan_f2), [] {}},
  };
  for (const auto& c : cases) {
    // The cases are const, so Esc is added to a copy.
    Script script = c.keys;
    // The call starts in RECIPES, where a working Alt-B would visibly go up to WORK; at the root
    // it would change nothing even when enabled.
    const Pick result = pick(
        script.esc(),
        [&] {
          shell_settings();
          c.disable();
        },
        path_of("RECIPES\\"));
    ASSERT_EQ(result.run.snapshots.size(), 2u) << c.what;
    EXPECT_EQ(result.run.snapshots[1].cells, result.run.snapshots[0].cells) << c.what;
    EXPECT_EQ(result.status, pick_cancelled) << c.what;
  }
}

class EmptyListingTest : public PickTest {
protected:
  // With directory changes off, ".." and RECIPES are not listed either, so a mask without matching
  // files gives a truly empty listing. shell_settings() is not called, hence the different box in
  // the picture below.
  static void files_only() { settings.dir_change_enabled = false; }
};

TEST_F(EmptyListingTest, ThePromptLeftEmptyEndsTheCall) {
  const Pick result = pick(Script().enter(), files_only, "*.XYZ");
  EXPECT_EQ(result.status, pick_nothing_entered);
  EXPECT_EQ(result.name, "");
  // One key, one snapshot: the prompt opens by itself, without a key to call it up.
  ASSERT_EQ(result.run.snapshots.size(), 1u);
  EXPECT_EQ(result.run.snapshots[0].dump(), with_dir(screen_text(R"(




            ╔════════════  No files  - enter filename  ═══════════╗
            ║·····················································║
            ╚═════════════════════════════════════════════════════╝
            │ Matching files: 0                    Total bytes: 0 │
            ├─────────────────────────────────────────────────────┤
            │ No files ...                                        │
            │                                                     │
            │                                                     │
            │                                                     │
            │                                                     │
            │                                                     │
            │                                                     │
            │                                                     │
            └─────────────────────────────────────────────────────┘
)")));
  // Bit 7 of a text attribute is the blink bit; it is clear in 0x0F.
  EXPECT_EQ(result.run.snapshots[0].attribute(10, 15), 0x0F); // a steady note
  EXPECT_EQ(result.run.final_screen.dump(), std::string(25, '\n'));
  EXPECT_EQ(pick(Script().esc(), files_only, "*.XYZ").status, pick_nothing_entered);
}

TEST_F(EmptyListingTest, TypedAnswersToThePrompt) {
  // No ".." is listed here, so after a wildcard or a drive the bar starts on the first file and
  // Enter alone chooses it: B.BAK for *.bak, A.TXT for the drive that is not there.
  const struct {
    const char* what;
    Script keys;
    std::string name;
  } cases[] = {
      {"a name", Script().line("new.txt"), path_of("NEW.TXT")},
      {"a name with a path, returned as typed", Script().line("c:\\x\\y.txt"), "C:\\X\\Y.TXT"},
      {"a wildcard, listed", Script().line("*.bak").enter(), path_of("B.BAK")},
      {"a bare drive, completed and listed", Script().line("a:").enter(), path_of("A.TXT")},
      {"a wildcard that finds nothing asks again", Script().line("*.q").line("x"), path_of("X")},
  };
  for (const auto& c : cases) {
    const Pick result = pick(c.keys, files_only, "*.XYZ");
    EXPECT_EQ(result.status, pick_ok) << c.what;
    EXPECT_EQ(result.name, c.name) << c.what;
  }
}

// C:\TMP\PK######\WORK\ and `levels` directories of eight characters.
std::string deep_path(int levels, char separator) {
  std::string path;
  // The separator goes between names only: two levels give ABCDEFGH/ABCDEFGH. The length is 9 *
  // levels - 1, so 53 for six levels and 62 for seven.
  for (int i = 0; i < levels; ++i) path += std::string(i ? 1 : 0, separator) + "ABCDEFGH";
  return path;
}

TEST_F(PickTest, NamesThatWouldNotFitAreRefused) {
  const std::string deep = deep_path(6, '/'); // 75 characters as a DOS path
  subdir(deep + "/abcdefgh");
  file(deep + "/a.b");
  file(deep + "/longname.txt");
  const std::string dos_deep = dos_dir() + deep_path(6, '\\') + "\\";
  // 21 characters of dos_dir(), 53 of directories and a backslash. The lengths noted in the script
  // hold only while this sum does.
  ASSERT_EQ(dos_deep.size(), 75u);
  // Directories come first here, so the order is "..", ABCDEFGH, A.B, LONGNAME.TXT. A refused
  // Enter leaves the bar where it was, and the next arrow keys count from there.
  const Script script = Script()
                            .ext(scripted::scan_down) // ABCDEFGH: 84 characters
                            .enter()
                            .ext(scripted::scan_down)
                            .ext(scripted::scan_down) // LONGNAME.TXT: 87
                            .enter()
                            .ext(scripted::scan_up) // A.B: 78
                            .enter();
  const Pick result = pick(script, {}, dos_deep);
  EXPECT_EQ(result.status, pick_ok);
  EXPECT_EQ(result.name, dos_deep + "A.B");
  ASSERT_EQ(result.run.tones.size(), 2u);
  for (const scripted::Tone& tone : result.run.tones) {
    EXPECT_EQ(tone.hertz, 800);
    EXPECT_EQ(tone.length_ms, 200u);
  }
  // [1] is the screen before the refused Enter and [2] the one after it: the directory was not
  // opened and the bar did not move.
  EXPECT_EQ(result.run.snapshots[2].cells, result.run.snapshots[1].cells);
}

// In a start directory whose files' full names would not fit, a file there
// comes back by its bare name, which the program opens from that directory.
TEST_F(PickTest, FilesOfADeepStartDirectoryComeBackByName) {
  const std::string deep = deep_path(6, '/'); // 86 characters with LONGNAME.TXT
  subdir(deep);
  file(deep + "/longname.txt");
  // Being the current directory is what makes the difference. In the test above the same file name
  // is refused, because there the directory is merely passed as an argument and a bare name would
  // not lead to it.
  fs::current_path(dir() / deep);
  struct Case {
    const char* what;
    Script script;
  } cases[] = {
      {"chosen", Script().ext(scripted::scan_down).enter()},
      {"typed", Script().text("longname.txt").enter()},
  };
  for (const Case& c : cases) {
    const Pick result = pick(c.script);
    EXPECT_EQ(result.status, pick_ok) << c.what;
    EXPECT_EQ(result.name, "LONGNAME.TXT") << c.what;
    EXPECT_TRUE(result.run.tones.empty()) << c.what;
  }
}

// Built on PickerDirTest directly, without the sample entries of PickTest; each test makes the
// directory it moves into.
class NoCurrentDirTest : public PickerDirTest {};

TEST_F(NoCurrentDirTest, AVanishedCurrentDirectoryEndsTheCall) {
  subdir("gone");
  // The directory has to be entered before it is removed. The process then stands in a place that
  // no longer has a path to report.
  fs::current_path(dir() / "gone");
  fs::remove(dir() / "gone");
  // The script is empty because the call must end before it asks for a key, which the empty
  // snapshot list confirms.
  const Pick result = pick(Script(), [] {
    screen::write_at(1, 1, 15, 0, "KEPT");
    screen::place_cursor(5, 5);
  });
  EXPECT_EQ(result.status, pick_no_current_dir);
  EXPECT_EQ(result.name, "");
  EXPECT_TRUE(result.run.snapshots.empty());
  EXPECT_EQ(result.run.final_screen.dump(), screen_text("\nKEPT\n"));
  EXPECT_EQ(result.run.final_screen.cursor_row, 4);
  EXPECT_TRUE(result.run.final_screen.cursor_visible);
}

TEST_F(NoCurrentDirTest, ACurrentDirectoryTooLongToNameEndsTheCall) {
  // One level more than the 75-character directory that works above: 21 + 62 + 1 = 84. Here the
  // directory alone is too long, so the call fails before any file name matters.
  const std::string deep = deep_path(7, '/'); // 84 characters as a DOS path
  subdir(deep);
  fs::current_path(dir() / deep);
  EXPECT_EQ(pick(Script()).status, pick_no_current_dir);
}

} // namespace
} // namespace picker_test
