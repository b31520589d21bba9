// The directory scan and the entry list: which entries are listed, in which
// order, how names split, the counts, and the heap bounds.
#include "picker_support.h"

namespace picker_test {
namespace {

using namespace picker;

// Every test here starts from the same directory: five files, one of them hidden, and two
// subdirectories, one hidden. The tests either call the listing functions inside within_machine()
// or run the whole picker through pick().
class ListingTest : public PickerDirTest {
protected:
  // GoogleTest calls just the overriding SetUp, so the base class's has to be called from here.
  void SetUp() override {
    PickerDirTest::SetUp();
    // The sizes differ, so a byte total tells which files were counted: 10 + 200 + 5 + 3 = 218
    // without the hidden file, 225 with it.
    file("readme", 10);
    file("archive.tar", 200);
    file("b.txt", 5);
    file(".hidden", 7);
    file("Long File Name.text", 3);
    subdir("sub");
    subdir(".git");
  }

  // Lists the test directory with mask under the settings configure gives.
  std::vector<std::string> list(std::string_view mask,
                                const std::function<void()>& configure = {}) {
    // The names and counts are copied out while the machine is still running, so a test can
    // compare them after within_machine() has returned.
    std::vector<std::string> names;
    within_machine([&] {
      // The settings are changed before prepare_listing() and read_directory(), so both work under
      // them.
      if (configure) configure();
      prepare_listing(mask);
      read_directory();
      names = listed_names();
      count_ = state.count;
      dir_count_ = state.dir_count;
      total_bytes_ = state.total_bytes;
    });
    return names;
  }

  // What the latest call of list() found; a test that checks these must do so before it lists
  // again.
  int count_ = 0, dir_count_ = 0;
  std::int64_t total_bytes_ = 0;
};

TEST_F(ListingTest, DirectoriesFirstThenFilesInSearchOrderWithCounts) {
  within_machine([&] {
    prepare_listing("*.*");
    read_directory();
    EXPECT_EQ(state.dir_path.str(), dos_dir());
    // As an ASSERT, this ends the lambda on a wrong list, before the loop below dereferences
    // entries 1 to 6. The hidden file and .git are absent, and the long name appears in its 8.3
    // form.
    ASSERT_EQ(listed_names(), (std::vector<std::string>{"..", "SUB", "LONGFI~1.TEX", "ARCHIVE.TAR",
                                                        "B.TXT", "README"}));
    EXPECT_EQ(state.count, 6);
    EXPECT_EQ(state.dir_count, 2); // ".." counts as a directory
    EXPECT_EQ(state.total_bytes, 3 + 200 + 5 + 10);
    const struct {
      int position;
      const char* name;
      const char* ext;
      std::uint8_t attr;
      std::int32_t size;
    } expected[] = {{1, "..", "", 0x10, 0},          {2, "SUB", "", 0x10, 0},
                    {3, "LONGFI~1", "TEX", 0x20, 3}, {4, "ARCHIVE", "TAR", 0x20, 200},
                    {5, "B", "TXT", 0x20, 5},        {6, "README", "", 0x20, 10}};
    for (const auto& e : expected) {
      // Positions count from 1, and each entry must carry its own position as dos_index. Attribute
      // 0x10 marks a directory and 0x20 the archive bit.
      const FileEntry& entry = *entry_at(e.position);
      EXPECT_EQ(entry.name.str(), e.name);
      EXPECT_EQ(entry.ext.str(), e.ext);
      EXPECT_EQ(entry.attr, e.attr) << e.name;
      EXPECT_EQ(entry.size, e.size) << e.name;
      EXPECT_EQ(entry.dos_index, e.position);
    }
    EXPECT_EQ(entry_at(4)->time, packed(2001, 6, 1, 12, 0));
    // The entries form a doubly linked list, which has to end in null at both ends.
    EXPECT_EQ(entry_at(1)->prev, nullptr);
    EXPECT_EQ(entry_at(6)->next, nullptr);
  });
}

TEST_F(ListingTest, DescendingIsTheExactReverse) {
  within_machine([&] {
    prepare_listing("*.*");
    read_directory();
    const std::vector<std::string> ascending = listed_names();
    // The order is switched without reading the directory again, so the same entries are walked
    // the other way; the reversal takes in ".." and SUB as well.
    state.ascending = false;
    const std::vector<std::string> descending = listed_names();
    EXPECT_EQ(std::vector<std::string>(descending.rbegin(), descending.rend()), ascending);
  });
}

// The expected lists all start with ".." and SUB, whatever the mask, even for "*.ZIP", which
// matches no file. "r*.*" finds README, so case does not matter, and "*.TXT" passes over
// LONGFI~1.TEX.
TEST_F(ListingTest, MaskFiltersFilesOnly) {
  const struct {
    const char* mask;
    std::vector<std::string> names;
  } cases[] = {
      {"*.TXT", {"..", "SUB", "B.TXT"}},
      {"*", {"..", "SUB", "README"}}, // no dot: names without an extension
      {"r*.*", {"..", "SUB", "README"}},
      {"*.ZIP", {"..", "SUB"}},
  };
  for (const auto& c : cases) EXPECT_EQ(list(c.mask), c.names) << c.mask;
}

TEST_F(ListingTest, SettingsDecideWhetherDirectoriesAndHiddenFilesAreListed) {
  const std::vector<std::string> files = {"LONGFI~1.TEX", "ARCHIVE.TAR", "B.TXT", "README"};
  // 0x21 is the archive bit 0x20 plus read-only 0x01; without the directory bit 0x10 no directory
  // is listed, not even "..".
  EXPECT_EQ(list("*.*", [] { settings.search_attributes = 0x21; }), files);
  EXPECT_EQ(list("*.*", [] { settings.dir_change_enabled = false; }), files);
  EXPECT_EQ(
      list("*.*",
           [] {
             // Turning directory changes off drops the directories, as the case above shows, but
             // they must come back when directories themselves can be picked. The case also relies
             // on the 0x21 of the first call not carrying over into this one.
             settings.dir_change_enabled = false;
             settings.pick_directories = true;
           }),
      (std::vector<std::string>{"..", "SUB", "LONGFI~1.TEX", "ARCHIVE.TAR", "B.TXT", "README"}));
  // Hidden files when asked for; a hidden directory never (it is not plain).
  EXPECT_EQ(list("*.*", [] { settings.search_attributes = 0x33; }),
            (std::vector<std::string>{"..", "SUB", "HIDDEN~1", "LONGFI~1.TEX", "ARCHIVE.TAR",
                                      "B.TXT", "README"}));
  EXPECT_EQ(count_, 7);
  EXPECT_EQ(dir_count_, 2);
  EXPECT_EQ(total_bytes_, 225);
}

// One read of the directory serves both passes: each takes what a search of
// its own would find. A directory in front of the mask, after '/' as after
// '\\', is the one listed.
TEST_F(ListingTest, EachPassListsWhatASearchOfItsOwnFinds) {
  file("sub/inner.txt", 1);
  // The reference for the comparison: it runs one real search per pass and collects the names in
  // the order found. It reads state.dir_path and state.mask, so prepare_listing() must have run
  // before it.
  const auto own_searches = [](std::uint8_t attributes) {
    std::vector<std::string> names;
    const auto search = [&](const std::string& path, std::uint8_t pass) {
      platform::SearchRec rec;
      for (int found = platform::find_first(path, pass, rec); found == platform::dos_ok;
           found = platform::find_next(rec)) {
        // A DOS search for directories returns ordinary files too, so the directory pass keeps
        // just the records whose attribute is exactly 0x10. The "." entry is dropped in both
        // passes.
        if ((pass != platform::attr_directory || rec.attr == pass) && rec.name != ".")
          names.push_back(rec.name.str());
      }
    };
    // Directories are searched with "*.*" rather than the mask, which is why a mask filters files
    // alone.
    if (attributes & platform::attr_directory)
      search(state.dir_path.str() + "*.*", platform::attr_directory);
    // The mask 0x2F clears the directory bit, so directories found above are not found twice: 0x37
    // becomes 0x27.
    search(state.dir_path.str() + state.mask.str(), attributes & 0x2F);
    return names;
  };
  const struct {
    const char* mask;
    std::uint8_t attributes;
  } cases[] = {{"*.*", 0x37}, {"*.TXT", 0x37}, {"R*", 0x37},     {"*", 0x33},
               {"", 0x37},    {"A.B.C", 0x37}, {"*.*", 0x10},    {"*.*", 0x23},
               {"*.*", 0x21}, {"?.*", 0x12},   {"sub/*.*", 0x37}};
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    // The expected names are gathered inside the configure callback, in the same machine run as
    // the listing. The callback prepares the listing itself because list() does so only after
    // calling it.
    const std::vector<std::string> listed = list(c.mask, [&] {
      settings.search_attributes = c.attributes;
      prepare_listing(c.mask);
      expected = own_searches(c.attributes);
    });
    EXPECT_EQ(listed, expected) << c.mask << " " << int(c.attributes);
  }
  EXPECT_EQ(list("sub/*.*"), (std::vector<std::string>{"..", "INNER.TXT"}));
}

TEST_F(ListingTest, ReadOnlyFilesAreListedWithTheirAttribute) {
  fs::permissions(dir() / "b.txt", fs::perms::owner_read | fs::perms::group_read);
  within_machine([&] {
    prepare_listing("B.TXT");
    read_directory();
    ASSERT_EQ(state.count, 3);
    // The entry follows ".." and SUB; 0x21 is the archive bit plus the read-only bit that comes
    // from the removed write permission.
    EXPECT_EQ(entry_at(3)->attr, 0x21);
  });
}

TEST_F(ListingTest, TheRootHasNoParentEntry) {
  within_machine([&] {
    prepare_listing("C:\\");
    read_directory();
    EXPECT_EQ(state.dir_path.str(), "C:\\");
    // An empty listing would let the loop below pass without checking a name.
    ASSERT_GT(state.count, 0);
    for (const std::string& name : listed_names()) EXPECT_NE(name, "..");
  });
}

// Hand-made search records go straight to add_found_entry(), so attribute combinations need not
// exist on disk. In the 0x10 pass any further bit, such as 0x11 or 0x30, rules a record out, yet
// the same 0x11 is listed in the 0x31 pass. The dot is refused in both.
TEST(ListingRules, DirectoryPassTakesPlainDirectoriesOnlyAndNeverTheDot) {
  within_machine([] {
    prepare_listing("*.*");
    const struct {
      const char* name;
      std::uint8_t attr;
      std::uint8_t pass;
      bool listed;
    } cases[] = {
        {"PLAIN", 0x10, 0x10, true},     {"READONLY", 0x11, 0x10, false},
        {"ARCHIVED", 0x30, 0x10, false}, {"HIDDEN", 0x12, 0x10, false},
        {"FILE.TXT", 0x20, 0x10, false}, {".", 0x10, 0x10, false},
        {"..", 0x10, 0x10, true},        {".", 0x10, 0x31, false},
        {"FILE.TXT", 0x20, 0x21, true},  {"ODD", 0x11, 0x31, true},
    };
    for (const auto& c : cases) {
      // Starting each case from zero makes the count itself the answer: 1 if the record was
      // listed, 0 if not.
      state.count = 0;
      platform::SearchRec rec;
      rec.name = c.name;
      rec.attr = c.attr;
      add_found_entry(rec, c.pass);
      EXPECT_EQ(state.count, c.listed ? 1 : 0) << c.name << " in pass " << int(c.pass);
    }
  });
}

// ".." is the exception to the split: it begins with a dot but stays whole, with an empty
// extension. entry_name() must join the parts back into the name that was found, adding no dot to
// README.
TEST(ListingRules, NamesSplitAtTheFirstDot) {
  within_machine([] {
    prepare_listing("*.*");
    const struct {
      const char* found;
      const char* name;
      const char* ext;
    } cases[] = {{"README", "README", ""},
                 {"ARCHIVE.TAR", "ARCHIVE", "TAR"},
                 {"..", "..", ""},
                 {"A.B", "A", "B"}};
    for (const auto& c : cases) {
      state.count = 0;
      platform::SearchRec rec;
      rec.name = c.found;
      rec.attr = 0x20;
      add_found_entry(rec, 0x21);
      EXPECT_EQ(state.last_entry->name.str(), c.name);
      EXPECT_EQ(state.last_entry->ext.str(), c.ext);
      EXPECT_EQ(entry_name(*state.last_entry).str(), c.found);
    }
  });
}

TEST(ListingRules, TheEntryAfterTheLastPositionRunsOutOfMemory) {
  within_machine([] {
    prepare_listing("*.*");
    platform::SearchRec rec;
    rec.name = "X.TXT";
    add_found_entry(rec, 0x21);
    // One real entry is added and the count is then set to the limit, which tests the bound
    // without filling the list.
    state.count = max_entries;
    // The flag is cleared so that a true value afterwards can only come from the second add. That
    // add must also leave the count and the list's end as they were.
    out_of_memory = false;
    add_found_entry(rec, 0x21);
    EXPECT_TRUE(out_of_memory);
    EXPECT_EQ(state.count, max_entries);
    EXPECT_EQ(state.last_entry, state.first_entry);
  });
}

// A heap budget that holds the picker's screen copy and `nodes` entries.
platform::MachineConfig budget_for(int nodes) {
  const std::size_t align = alignof(std::max_align_t);
  // Rounds an entry up to a multiple of the strictest alignment: 50 bytes at an alignment of 16
  // would count as 64.
  const std::size_t node = (sizeof(FileEntry) + align - 1) / align * align;
  platform::MachineConfig config;
  // The screen copy takes 4,000 bytes: 25 rows of 80 cells, with two bytes for the character and
  // attribute of each.
  config.heap_budget = 25 * 160 + static_cast<std::size_t>(nodes) * node;
  return config;
}

TEST_F(ListingTest, ALaterListingShortOfHeapShowsWhatItRead) {
  for (int i = 1; i <= 10; ++i) file("sub/F" + std::to_string(10 + i), 1);
  // The first listing (6 entries) fits with a node to spare; SUB holds 11
  // entries and gets its first 7.
  const Pick result =
      pick(scripted::Script().ext(scripted::scan_down).enter().esc(), {}, "*.*", budget_for(7));
  // Three keys give three snapshots: Down moves to SUB, Enter opens it, and the one before Esc
  // shows the shortened listing.
  ASSERT_EQ(result.run.snapshots.size(), 3u) << scripted::describe(result.run);
  EXPECT_EQ(result.status, pick_cancelled);
  // The seven entries are ".." and F11 to F16, so the page counts 6 matching files of one byte
  // each. Running short here is no failure: the status is that of the Esc.
  EXPECT_EQ(state.count, 7);
  EXPECT_EQ(result.run.snapshots[2].dump(), with_dir(screen_text(R"(




            ┌─────────────────────────────────────────────────────┐
            │ F1 Help           ◄┘ Select            Space Toggle │
            │ C:\TMP\PK######\WORK\SUB\*.*                        │
            │ Matching files: 6                    Total bytes: 6 │
            ├─────────────────────────────────────────────────────┤
            │ ..             <DIR>    Nov 12,1999     9:45a       │
            │ F11                1    Jun 01,2001    12:00p     A │
            │ F12                1    Jun 01,2001    12:00p     A │
            │ F13                1    Jun 01,2001    12:00p     A │
            │ F14                1    Jun 01,2001    12:00p     A │
            │ F15                1    Jun 01,2001    12:00p     A │
            │ F16                1    Jun 01,2001    12:00p     A │
            │                                                     │
            └─────────────────────────────────────────────────────┘
)")));
}

// With one entry less in the budget than above, the first listing already runs short. Unlike a
// later one, it ends the picker with the no-memory status, no name and a blank screen.
TEST_F(ListingTest, AFirstListingShortOfHeapEndsThePicker) {
  const Pick result = pick({}, {}, "*.*", budget_for(6));
  EXPECT_EQ(result.status, pick_no_memory);
  EXPECT_EQ(result.name, "");
  EXPECT_TRUE(out_of_memory);
  EXPECT_EQ(result.run.final_screen.dump(), std::string(25, '\n'));
}

TEST_F(ListingTest, NoHeapForTheScreenCopyChangesNothing) {
  platform::MachineConfig config;
  // One byte less than the screen copy needs. The picker must give up before it waits for a key,
  // hence no snapshots, and the screen stays blank.
  config.heap_budget = 25 * 160 - 1;
  const Pick result = pick({}, {}, "*.*", config);
  EXPECT_EQ(result.status, pick_no_memory);
  EXPECT_EQ(result.name, "");
  EXPECT_TRUE(result.run.snapshots.empty());
  EXPECT_EQ(result.run.final_screen.dump(), std::string(25, '\n'));
}

} // namespace
} // namespace picker_test
