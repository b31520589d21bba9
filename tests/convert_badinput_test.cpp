// Bad input for the converter: bytes of any value, over-long and unended
// lines, every line-end convention, files that stop inside a recipe, blocks
// and measure tables longer than their limits. Each converts without a crash
// or a hang, and the valid recipes in it come out exactly as they would
// alone.
#include "convert/convert.h"

#include "platform/console.h"
#include "platform/scripted/harness.h"
#include "platform/text_file.h"

#include "convert_conversion.h"
#include "worked_example.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace convert {
namespace {

namespace fs = std::filesystem;

std::string worked_table() {
  return testing::crlf(test_support::worked_measures());
}

std::vector<std::string> worked_block() {
  return test_support::worked_recipe();
}

// The worked recipe with extra lines after its last direction line.
std::vector<std::string> worked_block_with(const std::vector<std::string>& directions) {
  auto block = worked_block();
  block.insert(block.begin() + 17, directions.begin(), directions.end());
  return block;
}

std::string joined(const std::vector<std::string>& lines, std::string_view eol = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + std::string(eol);
  return text;
}

std::string worked_record(int number, const std::vector<std::string>& directions = {}) {
  return joined(test_support::worked_record(number, directions));
}

// Every byte value but the line ends and 1Ah (which ends a file), in lines of
// 32 bytes: junk as a damaged disk gives it.
std::string binary_junk() {
  std::string junk;
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != '\n' && c != 0x1A) junk += static_cast<char>(c);
    if (c % 32 == 31) junk += "\r\n";
  }
  return junk;
}

std::string repeated(std::string_view text, std::size_t size) {
  std::string line;
  while (line.size() < size) line += text;
  line.resize(size);
  return line;
}

class BadInput : public testing::Conversions {
protected:
  static scripted::Result convert(std::string_view measure, std::string_view input) {
    return convert_files(measure, input);
  }
  static int lines_in(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
};

struct Case {
  const char* name;
  std::string input;
  std::string record; // the whole export file expected
};

TEST_F(BadInput, ValidRecipesSurviveBadBytesAndLines) {
  const std::string worked = joined(worked_block());
  const std::string long_marker_line = repeated("x", 100) + "-End Recipe Export-";
  const Case cases[] = {
      {"binary junk between blocks", binary_junk() + worked + binary_junk(), worked_record(1)},
      {"NUL and high bytes in a direction line",
       joined(worked_block_with({std::string("Stir\0 in\xFF\xFE\x01 well.", 17)})),
       worked_record(1, {std::string("Stir\0 in\xFF\xFE\x01 well.", 17)})},
      {"lines of 1,000 and 100,000 characters between blocks",
       repeated("abc ", 1000) + "\r\n" + repeated("xyz ", 100000) + "\r\n" + worked,
       worked_record(1)},
      {"long direction lines are cut to 80 columns before markers are looked for",
       joined(worked_block_with({repeated("Stir ", 1000), long_marker_line})),
       worked_record(1, {repeated("Stir ", 80).substr(0, 79), repeated("x", 80)})},
      {"CR-only line ends", joined(worked_block(), "\r"), worked_record(1)},
      {"LF-only line ends", joined(worked_block(), "\n"), worked_record(1)},
      {"the last line has no line end", worked.substr(0, worked.size() - 2), worked_record(1)},
      {"the file ends inside the next recipe",
       worked + "-Begin Recipe Export-\r\nTitle: Cut Short\r\nKeywords: X\r\n2 c flour\r\nMix",
       worked_record(1)},
      {"1Ah ends the file", worked + "\x1A" + worked, worked_record(1)},
      {"a recipe without keywords is dropped",
       "-Begin Recipe Export-\r\nTitle: Lost\r\n2 c flour\r\n-End Recipe Export-\r\n" + worked,
       worked_record(1)},
      {"an empty file", "", ""},
      {"a file of only line ends", "\r\n\n\r\r\n", ""},
      {"one line of 5,000 characters without a line end", repeated("2 c flour ", 5000), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = convert(worked_table(), c.input);
    ASSERT_EQ(result.exit_code, -1) << result.error_report;
    EXPECT_EQ(read("OUT.MMF"), c.record);
    EXPECT_EQ(result.standard_output, c.record.empty() ? "" : "Recipe processed 1\n");
    EXPECT_EQ(read("QB2COL.TXT"), "");
    EXPECT_FALSE(fs::exists("ERRORS.TXT"));
  }
}

// A block of 300 lines keeps its first 250 in the side file; a recipe of 300
// lines keeps 200 direction lines; the recipe after each comes out whole.
TEST_F(BadInput, BlocksOf300Lines) {
  std::vector<std::string> text_only = {"-Begin Recipe Export-", "Title: Long Story",
                                        "Keywords: Notes"};
  for (int i = 4; i < 300; ++i) text_only.push_back("Story line " + std::to_string(i) + ".");
  text_only.push_back("-End Recipe Export-");
  std::vector<std::string> long_recipe = {"-Begin Recipe Export-", "Title: Long Recipe",
                                          "Keywords: Big", "2 c flour", "DIRECTIONS:"};
  for (int i = 6; i < 300; ++i) long_recipe.push_back("Step " + std::to_string(i) + ".");
  long_recipe.push_back("-End Recipe Export-");

  const auto result =
      convert(worked_table(), joined(text_only) + joined(long_recipe) + joined(worked_block()));
  ASSERT_EQ(result.exit_code, -1) << result.error_report;
  std::vector<std::string> first_250(text_only.begin(), text_only.begin() + 250);
  EXPECT_EQ(read("TEXTONLY.TXT"), joined(first_250));

  const std::string exported = read("OUT.MMF");
  const std::string worked = worked_record(3);
  ASSERT_GT(exported.size(), worked.size());
  EXPECT_EQ(exported.substr(exported.size() - worked.size()), worked);
  const std::string record = exported.substr(0, exported.size() - worked.size());
  // Six header lines, one row, 200 direction lines (the last the marker), the
  // end line.
  EXPECT_EQ(lines_in(record), 6 + 1 + 200 + 1);
  EXPECT_NE(record.find("\r\nStep 203.\r\n***Truncating***\r\n" + std::string(80, '-')),
            std::string::npos);
  EXPECT_EQ(read("ERRORS.TXT"), "Title: Long Story Truncating directions 1\r\n"
                                "Title: Long Story  No ingredients found or bad layout. 1\r\n"
                                "Title: Long Recipe Truncating directions 2\r\n");
}

TEST_F(BadInput, MeasureTableOf200LinesUsesItsFirst150) {
  std::string table = worked_table();
  for (int i = 6; i <= 150; ++i) table += "FILLER" + std::to_string(i) + "        xx\r\n";
  // Later lines would override C if they were read.
  for (int i = 151; i <= 200; ++i) table += "C             zz\r\n";
  const auto result = convert(table, joined(worked_block()));
  ASSERT_EQ(result.exit_code, -1) << result.error_report;
  EXPECT_EQ(read("OUT.MMF"), worked_record(1));
}

TEST_F(BadInput, BinaryJunkMeasureTableActsAsOneThatMatchesNothing) {
  const auto empty_table = convert("", joined(worked_block()));
  ASSERT_EQ(empty_table.exit_code, -1) << empty_table.error_report;
  const std::string expected = read("OUT.MMF");
  ASSERT_FALSE(expected.empty());

  std::string junk;
  for (int i = 0; i < 200; ++i) junk += binary_junk().substr(static_cast<std::size_t>(i) % 200);
  junk += std::string(3000, '\0');
  const auto result = convert(junk, joined(worked_block()));
  ASSERT_EQ(result.exit_code, -1) << result.error_report;
  EXPECT_EQ(read("OUT.MMF"), expected);
  EXPECT_EQ(result.standard_output, empty_table.standard_output);
}

// Found by fuzzing. A separator line is rewritten between asterisks after
// its signature was made, so the digit the servings search finds in the
// signature can stand, in the rewritten line, where no word is left: here
// the last column, pushed out by the leading asterisk. An empty value gets
// the default, as "0" does.
TEST_F(BadInput, ServingsFoundWithoutAWordGetTheDefault) {
  const std::string separator_line = "Sauce ----------  SERVINGS" + std::string(53, ' ') + "2";
  ASSERT_EQ(separator_line.size(), 80u);
  const auto result = convert(worked_table(), "-Begin Recipe Export-\r\nTitle: Stew\r\n"
                                              "Keywords: Main\r\n2 c flour\r\n" +
                                                  separator_line + "\r\n-End Recipe Export-\r\n");
  ASSERT_EQ(result.exit_code, -1) << result.error_report;
  EXPECT_NE(read("OUT.MMF").find("\r\n  Servings: 6\r\n"), std::string::npos) << read("OUT.MMF");
}

} // namespace
} // namespace convert
