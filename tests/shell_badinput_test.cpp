// larder-batch on files that cannot be used: an input that is a directory or
// cannot be read, an export in a directory that does not exist, and an export
// on a full disk. None of them crashes; each names the file or ends with the
// run-time error report, and nothing written before a failure is lost.
#include "as_nobody.h"
#include "shell/run/batch.h"

#include "platform/scripted/harness.h"

#include "shell_batch_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view measure_table =
    "CUPS          c \r\nCUP           c \r\nC             c \r\n";
constexpr std::string_view text_only_block = "-Begin Recipe Export-\r\nTitle: Just Words\r\n"
                                             "Keywords: Notes\r\nNothing to measure.\r\n"
                                             "-End Recipe Export-\r\n";

// A text-only recipe, then recipes for the export file.
std::string collection(int recipes) {
  std::string text(text_only_block);
  for (int i = 1; i <= recipes; ++i)
    text += "-Begin Recipe Export-\r\nTitle: Cake " + std::to_string(i) +
            "\r\nKeywords: Desserts\r\n2 cups flour\r\n1 c sugar\r\n\r\n"
            "Mix the flour and the sugar in a large bowl until the mixture looks even.\r\n"
            "-End Recipe Export-\r\n";
  return text;
}

class BatchBadInput : public testing::BatchRuns {
protected:
  void SetUp() override {
    InTempDir::SetUp();
    write("MEASURE.TXT", measure_table);
  }
};

TEST_F(BatchBadInput, InputThatIsADirectory) {
  fs::create_directory("RECIPES");
  const auto result = batch({"RECIPES", "OUT.MMF"});
  EXPECT_EQ(result.exit_code, 1) << result.standard_output << result.error_report;
  EXPECT_EQ(result.standard_output, "Input file not Found ! \n");
  EXPECT_EQ(result.error_report, "");
}

// Permission bits do not stop the superuser, so a superuser runs this test
// as the unprivileged user "nobody" in a child process.
TEST_F(BatchBadInput, InputThatCannotBeRead) {
  write("SECRET.TXT", collection(1));
  fs::permissions("SECRET.TXT", fs::perms::none);
  fs::permissions(directory_, fs::perms::all);
  const auto check = [] {
    if (::access("SECRET.TXT", R_OK) == 0) return std::string("the input can be read");
    const auto result = batch({"SECRET.TXT", "OUT.MMF"});
    if (result.exit_code != 1 || result.standard_output != "Input file not Found ! \n")
      return "exit code " + std::to_string(result.exit_code) + ", output:\n" +
             result.standard_output + result.error_report;
    return std::string();
  };
  EXPECT_EQ(test_support::as_nobody(check), "");
}

TEST_F(BatchBadInput, ExportInADirectoryThatDoesNotExist) {
  write("INPUT.TXT", collection(1));
  const auto result = batch({"INPUT.TXT", "NO_DIR\\OUT.MMF"});
  EXPECT_EQ(result.exit_code, 1) << result.standard_output << result.error_report;
  EXPECT_NE(result.standard_output.find("Cannot create export file NO_DIR\\OUT.MMF"),
            std::string::npos)
      << result.standard_output;
  EXPECT_FALSE(fs::exists("NO_DIR"));
}

// The export goes to a device that refuses every write, whether the failure
// comes at the end of the run (a small collection) or in the middle of the
// conversion: the run ends with the report and exit code 101, and the side
// file and the log of an earlier run are kept as they were.
TEST_F(BatchBadInput, ExportOnAFullDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const int recipes : {1, 2000}) {
    SCOPED_TRACE(recipes);
    write("INPUT.TXT", collection(recipes));
    write("TEXTONLY.TXT", "earlier side file\r\n");
    write("ERRORS.TXT", "earlier log\r\n");
    const auto result = batch({"INPUT.TXT", "C:\\DEV\\FULL"});
    EXPECT_EQ(result.exit_code, 101) << result.standard_output;
    EXPECT_TRUE(result.error_report.starts_with("Runtime error 101 at ")) << result.error_report;
    EXPECT_TRUE(result.standard_output.starts_with("Found Input file INPUT.TXT\n"
                                                   "Recipe processed 1\n"
                                                   "     Title: Just Words\n"))
        << result.standard_output;
    EXPECT_EQ(read("TEXTONLY.TXT"), "earlier side file\r\n");
    EXPECT_EQ(read("ERRORS.TXT"), "earlier log\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4)
        << "no temporary file is left";
  }
}

// The disk fills up while the export is written: the earlier export and
// side file stay as they were, and no temporary file is left.
TEST_F(BatchBadInput, DiskFullInTheMiddleOfTheExport) {
  write("INPUT.TXT", collection(2000));
  const auto complete = batch({"INPUT.TXT", "ROOMY.MMF"});
  ASSERT_EQ(complete.exit_code, 0) << complete.standard_output << complete.error_report;
  constexpr rlim_t room = 100000;
  ASSERT_GT(read("ROOMY.MMF").size(), room);
  write("OUT.MMF", "earlier export\r\n");
  write("TEXTONLY.TXT", "earlier side file\r\n");
  fs::remove("ERRORS.TXT");

  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old_limit;
  limit.rlim_cur = room;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const auto result = batch({"INPUT.TXT", "OUT.MMF"});
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(result.exit_code, 101) << result.standard_output;
  EXPECT_TRUE(result.error_report.starts_with("Runtime error 101 at ")) << result.error_report;
  EXPECT_EQ(read("OUT.MMF"), "earlier export\r\n");
  EXPECT_EQ(read("TEXTONLY.TXT"), "earlier side file\r\n");
  EXPECT_FALSE(fs::exists("ERRORS.TXT"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 6)
      << "no temporary file is left";
}

} // namespace
} // namespace shell
