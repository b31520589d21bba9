// larder-batch's command line: --help and --version, the output options
// before the file names, and the usage errors (exit code 2, nothing created).
#include "shell_batch_support.h"

#include "platform/line_walk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace shell {
namespace {

namespace fs = std::filesystem;

const std::string usage_line = "usage: larder-batch [OPTION]... INPUT EXPORT\n";

class BatchOptions : public testing::BatchRuns {};

TEST_F(BatchOptions, HelpShowsTheUsageTheFilesAndTheOptions) {
  const auto result = batch({"--help"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(result.standard_output.starts_with(usage_line)) << result.standard_output;
  for (const char* word :
       {"MEASURE.TXT", "QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT", "--version",
        "--end-line=short", "for AnyMeal and other", "--charset=utf-8",
        "for managers that read UTF-8", "before the file names", "INPUT and EXPORT may be anywhere",
        "are those of the current directory"})
    EXPECT_NE(result.standard_output.find(word), std::string::npos) << word;
  EXPECT_EQ(result.standard_error, "");
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(BatchOptions, VersionShowsTheProgramAndItsVersion) {
  const auto result = batch({"--version"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(std::regex_match(
      result.standard_output,
      std::regex("larder-batch [0-9]+\\.[0-9]+\\.[0-9]+\nline walk: (bytes|vectors)\n")))
      << result.standard_output;
  EXPECT_TRUE(fs::is_empty("."));
}

// LARDER_LINE_WALK chooses the line walk of the run, which --version names;
// a value that names none is a usage error. Empty is unset.
TEST_F(BatchOptions, TheEnvironmentChoosesTheLineWalk) {
  const std::string quickest = platform::processor_has(platform::LineWalk::vectors)
                                   ? "line walk: vectors\n"
                                   : "line walk: bytes\n";
  struct Case {
    const char* value;
    int exit_code;
    std::string said;
  } cases[] = {
      {"bytes", 0, "line walk: bytes\n"},
      {"", 0, quickest},
      {"Bytes", 2, "larder-batch: LARDER_LINE_WALK=Bytes: not a line walk (bytes, vectors)\n"},
      {"avx512", 2, "larder-batch: LARDER_LINE_WALK=avx512: not a line walk (bytes, vectors)\n"},
      {"\x1b[2J", 2,
       "larder-batch: LARDER_LINE_WALK=\xe2\x86\x90[2J: not a line walk (bytes, vectors)\n"},
  };
  for (const Case& c : cases) {
    setenv("LARDER_LINE_WALK", c.value, 1);
    const auto result = batch({"--version"});
    unsetenv("LARDER_LINE_WALK");
    platform::use_line_walk(platform::processor_has(platform::LineWalk::vectors)
                                ? platform::LineWalk::vectors
                                : platform::LineWalk::bytes);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.value;
    if (c.exit_code == 0)
      EXPECT_TRUE(result.standard_output.ends_with(c.said)) << result.standard_output;
    else
      EXPECT_EQ(result.standard_error, c.said + usage_line);
  }
}

// A wrong command line names what is wrong on standard error, then gives the
// usage line, and neither converts nor creates anything.
TEST_F(BatchOptions, AWrongOptionIsAUsageErrorThatNamesIt) {
  struct Case {
    std::vector<std::string> arguments;
    std::string why;
  } cases[] = {
      {{"--end-line=medium", "IN.TXT", "OUT.MMF"},
       "unknown value \"medium\" for --end-line: --end-line=long or --end-line=short"},
      {{"--charset=latin1", "IN.TXT", "OUT.MMF"},
       "unknown value \"latin1\" for --charset: --charset=cp437 or --charset=utf-8"},
      {{"--charset"}, "--charset needs a value: --charset=cp437 or --charset=utf-8"},
      // The value left out: the next argument is taken for it.
      {{"--c", "IN.TXT", "OUT.MMF"},
       "unknown value \"IN.TXT\" for --charset: --charset=cp437 or --charset=utf-8"},
      {{"-x.txt", "OUT.MMF"},
       "unknown option -x.txt; a file name that starts with \"-\" goes after \"--\""},
      {{"IN.TXT", "-"},
       "\"-\" is no file here (no file is standard input or output); a file named \"-\" goes "
       "after \"--\""},
      {{"--quiet", "IN.TXT", "OUT.MMF"}, "unknown option --quiet"},
      {{"IN.TXT", "OUT.MMF", "--charset=utf-8"},
       "options come before the file names: --charset=utf-8"},
      {{"IN.TXT", "--end-line=short"}, "options come before the file names: --end-line=short"},
      {{"--help", "OUT.MMF", "MORE"}, "--help stands alone"},
      {{"--end-line=short", "--version"}, "--version stands alone"},
      {{"--version=2"}, "--version takes no value"},
      // Bytes that would act on a terminal are shown as their glyphs: ESC,
      // 7Fh, a C1 control (U+009B, CSI) and a byte that is not UTF-8 (9Bh);
      // other characters stay.
      {{"--\x1B[2J\x7F", "IN.TXT", "OUT.MMF"}, "unknown option --\u2190[2J\u2302"},
      {{"--a\xC2\x9B\x9B", "IN.TXT", "OUT.MMF"}, "unknown option --a\u252C\u00A2\u00A2"},
      {{"-\x1B[2J", "IN.TXT", "OUT.MMF"},
       "unknown option -\u2190[2J; a file name that starts with \"-\" goes after \"--\""},
      {{"--chars", "\x1B[2J", "IN.TXT", "OUT.MMF"},
       "unknown value \"\u2190[2J\" for --charset: --charset=cp437 or --charset=utf-8"},
      {{"--end-line=café", "IN.TXT", "OUT.MMF"},
       "unknown value \"café\" for --end-line: --end-line=long or --end-line=short"},
  };
  write("IN.TXT", "-Begin Recipe Export-\r\n");
  write("MEASURE.TXT", "");
  for (const Case& c : cases) {
    const auto result = batch(c.arguments);
    EXPECT_EQ(result.exit_code, 2) << c.why;
    EXPECT_EQ(result.standard_error, "larder-batch: " + c.why + "\n" + usage_line);
    EXPECT_EQ(result.standard_output, "");
    EXPECT_FALSE(fs::exists("OUT.MMF")) << c.why;
    EXPECT_FALSE(fs::exists("QB2COL.TXT")) << c.why;
  }
}

// After "--" every argument is a file name, even one that starts with a dash;
// values as the next argument and shortened names choose as in full.
TEST_F(BatchOptions, AfterTwoDashesNamesMayStartWithDashes) {
  const auto as_names = batch({"--end-line=short", "--", "--help", "OUT.MMF"});
  EXPECT_EQ(as_names.exit_code, 1);
  EXPECT_TRUE(as_names.standard_output.starts_with("Input file not Found ! \n"))
      << as_names.standard_output;
  EXPECT_EQ(as_names.standard_error, "");

  write("MEASURE.TXT", convert::testing::crlf(convert::testing::kitchen_measures()));
  write("-x.txt", convert::testing::crlf(convert::testing::recipe({"2 c flour"})));
  const auto converted = batch({"--end", "short", "--chars", "utf-8", "--", "-x.txt", "OUT.MMF"});
  EXPECT_EQ(converted.exit_code, 0) << converted.standard_output << converted.standard_error;
  const std::vector<std::string> exported = read_lines("OUT.MMF");
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ(exported.back(), "-----");
}

} // namespace
} // namespace shell
