// The five sort orders, their ties, descending order, and the sort keys.
#include "picker_support.h"

namespace picker_test {
namespace {

using namespace picker;
using scripted::Script;
using Names = std::vector<std::string>;

class SortTest : public PickerDirTest {
protected:
  void SetUp() override {
    PickerDirTest::SetUp();
    subdir("sub");
    file("!bang", 30, local_time(2003, 1, 1));
    file("-dash.c", 10, local_time(1995, 1, 1));
    file("0num.txt", 20, local_time(2050, 1, 1)); // sets the sign bit of the packed time
    file("apple.bak", 5, local_time(1999, 1, 1));
    file("apple.txt", 6, local_time(1990, 1, 1));
    file("zed", 0, local_time(2010, 1, 1));
  }

  // The listing sorted by mode, ascending; descending must be its reverse.
  Names sorted(SortMode mode, std::uint8_t search_attributes = 0x31) {
    Names names;
    within_machine([&] {
      settings.search_attributes = search_attributes;
      prepare_listing("*.*");
      read_directory();
      state.sort_mode = mode;
      sort_entries();
      names = listed_names();
      state.ascending = false;
      const Names descending = listed_names();
      EXPECT_EQ(Names(descending.rbegin(), descending.rend()), names);
      // Every payload travelled with its search position.
      state.sort_mode = sort_dos;
      sort_entries();
      state.ascending = true;
      search_order_ = listed_names();
    });
    return names;
  }

  Names search_order_;
};

TEST_F(SortTest, NameAndExtensionOrdersMixDirectoriesAndFiles) {
  const Names search = {"..",       "SUB",       "!BANG",     "-DASH.C",
                        "0NUM.TXT", "APPLE.BAK", "APPLE.TXT", "ZED"};
  EXPECT_EQ(sorted(sort_dos), search);
  // "." sorts after "!" and "-" and ahead of digits and letters.
  EXPECT_EQ(sorted(sort_name),
            (Names{"!BANG", "-DASH.C", "..", "0NUM.TXT", "APPLE.BAK", "APPLE.TXT", "SUB", "ZED"}));
  EXPECT_EQ(search_order_, search);
  // Entries without an extension first, by name among themselves.
  EXPECT_EQ(sorted(sort_ext),
            (Names{"!BANG", "..", "SUB", "ZED", "APPLE.BAK", "-DASH.C", "0NUM.TXT", "APPLE.TXT"}));
  EXPECT_EQ(search_order_, search);
}

TEST_F(SortTest, SizeAndTimeOrders) {
  constexpr std::uint8_t files_only = 0x21;
  EXPECT_EQ(sorted(sort_size, files_only),
            (Names{"ZED", "APPLE.BAK", "APPLE.TXT", "-DASH.C", "0NUM.TXT", "!BANG"}));
  // A date after 2043 is negative as a packed value and comes first.
  EXPECT_EQ(sorted(sort_time, files_only),
            (Names{"0NUM.TXT", "APPLE.TXT", "-DASH.C", "APPLE.BAK", "!BANG", "ZED"}));
  EXPECT_EQ(search_order_,
            (Names{"!BANG", "-DASH.C", "0NUM.TXT", "APPLE.BAK", "APPLE.TXT", "ZED"}));
}

TEST_F(SortTest, UnknownModeMovesNothing) {
  EXPECT_EQ(sorted(static_cast<SortMode>(9)),
            (Names{"..", "SUB", "!BANG", "-DASH.C", "0NUM.TXT", "APPLE.BAK", "APPLE.TXT", "ZED"}));
}

class TieTest : public PickerDirTest {};

TEST_F(TieTest, EqualKeysEndWhereTheGapPassesLeaveThem) {
  // Sizes 1, 1, 0, 5: the pass at gap 2 exchanges A and C, which puts B ahead
  // of A; equal keys are never exchanged after that.
  file("a.dat", 1);
  file("b.dat", 1);
  file("c.dat", 0);
  file("d.dat", 5);
  within_machine([] {
    settings.search_attributes = 0x21;
    prepare_listing("*.*");
    read_directory();
    state.sort_mode = sort_size;
    sort_entries();
    EXPECT_EQ(listed_names(), (Names{"C.DAT", "B.DAT", "A.DAT", "D.DAT"}));
    // All times are equal: nothing moves.
    state.sort_mode = sort_time;
    sort_entries();
    EXPECT_EQ(listed_names(), (Names{"C.DAT", "B.DAT", "A.DAT", "D.DAT"}));
  });
}

TEST_F(TieTest, NoEntryOrOneEntrySortsAtOnce) {
  file("only.txt", 1);
  within_machine([] {
    settings.search_attributes = 0x21;
    prepare_listing("*.ZIP");
    read_directory();
    state.sort_mode = sort_name;
    sort_entries();
    EXPECT_EQ(state.count, 0);
    prepare_listing("*.*");
    read_directory();
    sort_entries();
    EXPECT_EQ(listed_names(), Names{"ONLY.TXT"});
  });
}

// The sort keys in the picker, in the shell's layout: entries at rows 5 to
// 14, the first column from column 27, the second from column 41.
class SortKeyTest : public PickerDirTest {
protected:
  void SetUp() override {
    PickerDirTest::SetUp();
    file("c.txt", 1, local_time(2001, 1, 1));
    file("a.txt", 3, local_time(2003, 1, 1));
    file("b.txt", 2, local_time(2002, 1, 1));
  }

  static std::string first_column(const scripted::Screen& screen) {
    std::string names;
    for (int row = 5; row <= 6; ++row) names += screen.text(row, 27, 12) + "|";
    return names;
  }
  // The entry under the bar (bar colours: black on cyan).
  static std::string bar(const scripted::Screen& screen) {
    for (int row = 5; row <= 14; ++row) {
      for (int column : {27, 41}) {
        if (screen.attribute(row, column) == 0x30) return screen.text(row, column, 12);
      }
    }
    return "";
  }
};

TEST_F(SortKeyTest, KeysSortAndGoHomeOrderKeysReverse) {
  const Script script = Script()
                            .ext(scripted::scan_right) // bar to A.TXT
                            .key(0, 0x1F)              // Alt-S: by size
                            .key(0, 0x18)              // Alt-O: descending
                            .key(0, 0x18)              // Alt-O: ascending again
                            .ext(scripted::scan_right)
                            .ext(scripted::scan_alt_d) // search order
                            .esc();
  const Pick result = pick(script, shell_settings);
  ASSERT_EQ(result.run.snapshots.size(), 7u) << scripted::describe(result.run);
  const auto& s = result.run.snapshots;
  // Name order: .. and A.TXT on row 5, B.TXT and C.TXT on row 6.
  EXPECT_EQ(s[0].text(5, 27, 26), "..            A.TXT       ");
  EXPECT_EQ(bar(s[0]), "..          ");
  EXPECT_EQ(bar(s[1]), "A.TXT       ");
  // By size: .. 0, C 1, B 2, A 3; the bar back on the first entry.
  EXPECT_EQ(first_column(s[2]), "..          |B.TXT       |");
  EXPECT_EQ(s[2].text(5, 41, 12), "C.TXT       ");
  EXPECT_EQ(bar(s[2]), "..          ");
  // Descending: the same list from its other end.
  EXPECT_EQ(first_column(s[3]), "A.TXT       |C.TXT       |");
  EXPECT_EQ(bar(s[3]), "A.TXT       ");
  EXPECT_EQ(s[4].dump(), s[2].dump());
  // Alt-D: directories, then files as the search gave them.
  EXPECT_EQ(first_column(s[6]), "..          |B.TXT       |");
  EXPECT_EQ(s[6].text(5, 41, 12), "A.TXT       ");
}

TEST_F(SortKeyTest, TheModeInForceAndDisabledSortingDoNothing) {
  const Script script = Script().ext(scripted::scan_right).key(0, 0x31).esc(); // Alt-N
  const Pick in_force = pick(script, shell_settings);
  ASSERT_EQ(in_force.run.snapshots.size(), 3u);
  EXPECT_EQ(bar(in_force.run.snapshots[2]), "A.TXT       ");
  EXPECT_EQ(in_force.run.snapshots[2].dump(), in_force.run.snapshots[1].dump());

  const Script keys = Script().ext(scripted::scan_right).key(0, 0x1F).key(0, 0x18).esc();
  const Pick disabled = pick(keys, [] {
    shell_settings();
    settings.sort_enabled = false;
  });
  ASSERT_EQ(disabled.run.snapshots.size(), 4u);
  // Still sorted by the initial mode; Alt-S and Alt-O change nothing.
  EXPECT_EQ(disabled.run.snapshots[0].text(5, 27, 26), "..            A.TXT       ");
  EXPECT_EQ(disabled.run.snapshots[3].dump(), disabled.run.snapshots[1].dump());
}

// The exchange sort done literally, every pass over the whole list, on the
// search positions of the entries: the order ties end in must be the same.
std::vector<int> literal_exchange_sort(std::vector<int> sizes) {
  std::vector<int> positions(sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) positions[i] = static_cast<int>(i) + 1;
  const std::size_t count = sizes.size();
  for (std::size_t gap = count / 2; gap > 0; gap /= 2) {
    bool swapped = true;
    while (swapped) {
      swapped = false;
      for (std::size_t k = 0; k + gap < count; ++k) {
        if (sizes[k] > sizes[k + gap]) {
          std::swap(sizes[k], sizes[k + gap]);
          std::swap(positions[k], positions[k + gap]);
          swapped = true;
        }
      }
    }
  }
  return positions;
}

TEST(SortTies, TheOrderOfEqualKeysIsThatOfFullExchangePasses) {
  within_machine([] {
    unsigned seed = 7;
    for (const int count : {2, 3, 7, 64, 301}) {
      prepare_listing("*.*");
      std::vector<int> sizes;
      for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        sizes.push_back(static_cast<int>((seed >> 16) % 4)); // many ties
        platform::SearchRec rec;
        rec.name = "F" + std::to_string(i) + ".DAT";
        rec.size = sizes.back();
        add_found_entry(rec, 0x21);
      }
      state.sort_mode = sort_size;
      sort_entries();
      std::vector<int> positions;
      for (int p = 1; p <= count; ++p) positions.push_back(entry_at(p)->dos_index);
      EXPECT_EQ(positions, literal_exchange_sort(sizes)) << count << " entries";
    }
  });
}

} // namespace
} // namespace picker_test
