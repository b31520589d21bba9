// larder-batch --help and --version: what they print, and that a wrong
// command line still gets the usage line and exit code 2.
#include "shell_batch_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace shell {
namespace {

namespace fs = std::filesystem;

class BatchOptions : public testing::BatchRuns {};

TEST_F(BatchOptions, HelpShowsTheUsageAndTheFiles) {
  const auto result = batch({"--help"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.standard_output.starts_with("usage: larder-batch INPUT EXPORT\n"))
      << result.standard_output;
  for (const char* word :
       {"MEASURE.TXT", "QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT", "--version"})
    EXPECT_NE(result.standard_output.find(word), std::string::npos) << word;
  EXPECT_EQ(result.standard_error, "");
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(BatchOptions, VersionShowsTheProgramAndItsVersion) {
  const auto result = batch({"--version"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(std::regex_match(result.standard_output,
                               std::regex("larder-batch [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << result.standard_output;
  EXPECT_TRUE(fs::is_empty("."));
}

// The options stand alone; with other arguments they are file names.
TEST_F(BatchOptions, AnOptionWithMoreArgumentsIsAWrongCommandLine) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help", "OUT.MMF", "MORE"}, {"--version", "A", "B"}}) {
    const auto result = batch(arguments);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.standard_error, "usage: larder-batch INPUT EXPORT\n");
    EXPECT_EQ(result.standard_output, "");
  }
  const auto as_names = batch({"--help", "OUT.MMF"});
  EXPECT_EQ(as_names.exit_code, 1);
  EXPECT_EQ(as_names.standard_output.rfind("Input file not Found ! \n", 0), 0u)
      << as_names.standard_output;
}

} // namespace
} // namespace shell
