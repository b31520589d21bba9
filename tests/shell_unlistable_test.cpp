// Both programs in a directory that may be searched but not listed (mode
// 0311): a name is found there as typed, in upper case or in lower case, the
// input, MEASURE.TXT and the side files alike, and larder's picker says why it
// shows no files. The superuser lists every directory, so a superuser runs the
// programs as the unprivileged user "nobody" in a child process.
#include "as_nobody.h"
#include "platform/dos.h"
#include "platform/scripted/harness.h"
#include "shell/larder/larder.h"

#include "shell_batch_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using scripted::Script;

constexpr uid_t nobody = 65534;

constexpr std::string_view measure_table = "CUPS          c \r\nC             c \r\n";
constexpr std::string_view text_only_recipe = "-Begin Recipe Export-\r\nTitle: Just Words\r\n"
                                              "Keywords: Notes\r\nNothing to measure.\r\n"
                                              "-End Recipe Export-\r\n";
constexpr std::string_view cake_recipe = "-Begin Recipe Export-\r\nTitle: Cake\r\n"
                                         "Keywords: Desserts\r\n2 cups flour\r\n1 c sugar\r\n"
                                         "\r\nMix the flour and the sugar.\r\n"
                                         "-End Recipe Export-\r\n";

class Unlistable : public shell::testing::BatchRuns {
protected:
  void SetUp() override {
    BatchRuns::SetUp();
    fs::create_directory("SHUT");
  }
  void TearDown() override {
    fs::current_path(directory_);
    fs::permissions(directory_ / "SHUT", fs::perms::owner_all, fs::perm_options::add);
    BatchRuns::TearDown();
  }

  // Takes the listing right away from SHUT (mode 0311), which nobody may
  // reach and, as its owner, create files in.
  void shut() const {
    ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown("SHUT", nobody, nobody), 0);
    }
    ASSERT_EQ(::chmod("SHUT", 0311), 0);
  }

  // What work returns, run in SHUT after shut(): as nobody in a child
  // process when the test runs as the superuser, else in this one.
  std::string in_shut(const std::function<std::string()>& work) const {
    shut();
    const auto inside = [&] {
      fs::current_path("SHUT");
      return work();
    };
    const std::string text = test_support::as_nobody(inside);
    fs::current_path(directory_);
    return text;
  }

  // larder-batch's exit code and standard output, in SHUT.
  std::string batch_in_shut(const std::vector<std::string>& arguments) const {
    return in_shut([&] {
      const scripted::Result result = batch(arguments);
      return std::to_string(result.exit_code) + "\n" + result.standard_output;
    });
  }

  // The names in SHUT, sorted, which its owner may list again.
  static std::vector<std::string> shut_files() {
    fs::permissions("SHUT", fs::perms::owner_read, fs::perm_options::add);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("SHUT"))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

std::string collection() {
  return std::string(text_only_recipe) + std::string(cake_recipe);
}

const std::string converted = "Recipe processed 1\n"
                              "     Title: Just Words\n"
                              "Warning, No ingredients found. 1\n"
                              "Recipe processed 2\n"
                              "\n"
                              "Finished\n"
                              "Look at file ERRORS.TXT\n"
                              "Created file TEXTONLY.TXT\n";

// What a DOS name resolves to in SHUT: "2" or "3" for a DOS error, else the
// host path from SHUT; the same for a file to create.
struct Lookup {
  std::string dos, found, created;
};

TEST_F(Unlistable, ANameIsLookedUpAsTypedThenInUpperThenInLowerCase) {
  for (const char* name : {"Mixed.Txt", "MIXED.TXT", "mixed.txt", "lone.txt"})
    write(fs::path("SHUT") / name, "");
  fs::create_directory("SHUT/sub");
  write("SHUT/sub/Deep.txt", "");
  const std::vector<Lookup> lookups = {
      {"Mixed.Txt", "Mixed.Txt", "Mixed.Txt"},
      {"mixed.TXT", "MIXED.TXT", "MIXED.TXT"},
      {"Mixed.txt", "MIXED.TXT", "MIXED.TXT"},
      {"LONE.TXT", "lone.txt", "lone.txt"},
      {"Lone.Txt", "lone.txt", "lone.txt"},
      {"SUB\\DEEP.TXT", "sub/Deep.txt", "sub/Deep.txt"},
      {"sub/Deep.txt", "sub/Deep.txt", "sub/Deep.txt"},
      {"..\\SHUT\\LONE.TXT", "lone.txt", "lone.txt"},
      {"C:New.Txt", "2", "New.Txt"},
      {"LONE.TXT\\X", "3", "3"},
      {"NEW\\X.TXT", "3", "3"},
      {"*.TXT", "3", "3"},
      {std::string("LONE.TXT\0", 9), "3", "3"},
  };
  std::string expected;
  for (const Lookup& lookup : lookups) expected += lookup.found + " " + lookup.created + "\n";
  expected += "search 3, listing: Permission denied, SUB: \n";
  EXPECT_EQ(in_shut([&] {
              const auto resolved = [](const std::string& dos, bool for_create) {
                std::string host;
                const int error = platform::resolve_path(dos, for_create, host);
                return error != 0 ? std::to_string(error)
                                  : fs::path(host).lexically_relative(fs::current_path()).string();
              };
              std::string text;
              for (const Lookup& lookup : lookups)
                text += resolved(lookup.dos, false) + " " + resolved(lookup.dos, true) + "\n";
              platform::SearchRec rec;
              return text + "search " +
                     std::to_string(platform::find_first("*.*", platform::attr_any, rec)) +
                     ", listing: " + platform::listing_failure("") +
                     ", SUB: " + platform::listing_failure("SUB\\") + "\n";
            }),
            expected);
}

TEST_F(Unlistable, BatchFindsTheInputAndTheMeasureTableInEitherCase) {
  write("SHUT/a.txt", collection());
  write("SHUT/MEASURE.TXT", measure_table);
  EXPECT_EQ(batch_in_shut({"A.TXT", "Out.Mmf"}), "0\nFound Input file A.TXT\n" + converted);
  EXPECT_EQ(shut_files(), (std::vector<std::string>{"ERRORS.TXT", "MEASURE.TXT", "Out.Mmf",
                                                    "QB2COL.TXT", "TEXTONLY.TXT", "a.txt"}));
  EXPECT_NE(read("SHUT/Out.Mmf").find("Title: Cake"), std::string::npos);
  EXPECT_EQ(read("SHUT/TEXTONLY.TXT"), text_only_recipe);
}

TEST_F(Unlistable, BatchFindsALowerCaseMeasureTableAndSideFiles) {
  write("SHUT/B.TXT", collection());
  write("SHUT/measure.txt", measure_table);
  write("SHUT/textonly.txt", "old");
  ASSERT_EQ(::chmod("SHUT/textonly.txt", 0666), 0); // for nobody to write
  EXPECT_EQ(batch_in_shut({"b.txt", "OUT.MMF"}), "0\nFound Input file b.txt\n" + converted);
  EXPECT_EQ(shut_files(), (std::vector<std::string>{"B.TXT", "ERRORS.TXT", "OUT.MMF", "QB2COL.TXT",
                                                    "measure.txt", "textonly.txt"}));
  EXPECT_EQ(read("SHUT/textonly.txt"), text_only_recipe);
}

TEST_F(Unlistable, BatchSaysAMissingInputIsNotFound) {
  write("SHUT/MEASURE.TXT", measure_table);
  EXPECT_EQ(batch_in_shut({"A.TXT", "OUT.MMF"}), "1\nInput file not Found ! \n");
}

// Rows first to last of a screen, as Screen::dump gives them.
std::string rows(const scripted::Screen& screen, int first, int last) {
  const std::string text = screen.dump();
  std::size_t begin = 0;
  for (int row = 1; row < first; ++row) begin = text.find('\n', begin) + 1;
  std::size_t end = begin;
  for (int row = first; row <= last; ++row) end = text.find('\n', end) + 1;
  return text.substr(begin, end - begin);
}

// The picker's name box says that the directory cannot be listed and why; a
// typed name is then converted, with the measure table in lower case.
TEST_F(Unlistable, LarderSaysTheDirectoryCannotBeListedAndConvertsATypedName) {
  write("SHUT/a.txt", collection());
  write("SHUT/measure.txt", measure_table);
  platform::Str<255> dos_dir;
  ASSERT_EQ(platform::get_current_dir(0, dos_dir), 0);
  const std::string seen = in_shut([] {
    const scripted::Result result =
        scripted::run([] { shell::run_larder(); }, Script().line("a.TXT").line("OUT.MMF").enter());
    if (result.snapshots.empty()) return scripted::describe(result);
    return std::to_string(result.exit_code) + "\n" + rows(result.snapshots.front(), 4, 6) +
           rows(result.snapshots.back(), 3, 13);
  });
  EXPECT_EQ(seen,
            "0\n"
            "                        ╔══  Directory cannot be listed: Permission denied  ══╗\n"
            "                        ║·····················································║\n"
            "                        ╚══════════════════  enter filename  ═════════════════╝\n"
            "  Found Input file " +
                dos_dir.str() +
                "\\SHUT\\A.TXT\n"
                "  Export File Name? OUT.MMF\n"
                "  Recipe processed 1\n"
                "       Title: Just Words\n"
                "  Warning, No ingredients found. 1\n"
                "  Recipe processed 2\n"
                "\n"
                "  Finished\n"
                "  Look at file ERRORS.TXT\n"
                "  Created file TEXTONLY.TXT\n"
                "  Press ENTER to continue.\n");
  EXPECT_NE(read("SHUT/OUT.MMF").find("Title: Cake"), std::string::npos);
}

} // namespace
