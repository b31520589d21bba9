// larder-batch with the output options: --end-line=short changes only the
// records' end lines; --charset=utf-8 writes the export file and the log in
// UTF-8 with their columns unchanged, while the side files stay code page 437.
#include "shell_batch_support.h"

#include "platform/cp437.h"

#include "worked_example.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace shell {
namespace {

namespace fs = std::filesystem;
using convert::testing::crlf;
using convert::testing::Lines;
using convert::testing::recipe;

class OutputOptions : public testing::BatchRuns {
protected:
  // Every file of the directory by name, then emptied for the next run.
  static std::map<std::string, std::string> take_files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(".")) {
      files[entry.path().filename()] = read(entry.path());
      fs::remove(entry.path());
    }
    return files;
  }
};

// The worked example, twice, under a title with an e acute and an n tilde:
// each option changes only its own part of the records.
TEST_F(OutputOptions, TheWorkedExampleWithEachOption) {
  Lines input = test_support::worked_recipe();
  input[1] = "Title: Apple Pie Caf\x82 Jalape\xA4o";
  Lines two_records = input;
  two_records.insert(two_records.end(), input.begin(), input.end());
  const std::string long_end(80, '-'),
      cp437_title = "     Title: Apple Pie Caf\x82 Jalape\xA4o",
      utf8_title = "     Title: Apple Pie Caf\xC3\xA9 Jalape\xC3\xB1o";
  struct Case {
    std::vector<std::string> options;
    std::string end_line, title_line;
  } cases[] = {
      {{}, long_end, cp437_title},
      {{"--end-line=long", "--charset=cp437"}, long_end, cp437_title},
      {{"--end-line=short"}, "-----", cp437_title},
      {{"--charset=utf-8"}, long_end, utf8_title},
      {{"--charset=utf-8", "--end-line=short"}, "-----", utf8_title},
  };
  for (const Case& c : cases) {
    write("MEASURE.TXT", crlf(test_support::worked_measures()));
    write("IN.TXT", crlf(two_records));
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"IN.TXT", "OUT.MMF"});
    const auto result = batch(arguments);
    EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
    EXPECT_EQ(result.standard_output, "Found Input file IN.TXT\nRecipe processed 1\n"
                                      "Recipe processed 2\n\nFinished\n");
    Lines expected;
    for (const int number : {1, 2}) {
      Lines record = test_support::worked_record(number);
      ASSERT_EQ(record[2], "     Title: Apple Pie");
      record[2] = c.title_line;
      record.back() = c.end_line;
      expected.insert(expected.end(), record.begin(), record.end());
    }
    EXPECT_EQ(read("OUT.MMF"), crlf(expected)) << c.end_line << c.title_line;
    take_files();
  }
}

// --strict, alone and with --charset=utf-8 or --end-line=long: the worked
// example's records with empty separator lines, without trailing blanks and
// with the INGREDIENTS heading as a heading line, the end line it implies,
// and the console and the other files as without it.
TEST_F(OutputOptions, StrictWritesTheWorkedExampleForStrictImporters) {
  const auto strict_record = [](int number, std::string_view end_line) {
    Lines record = test_support::worked_record(number);
    for (std::string& line : record) line.erase(line.find_last_not_of(' ') + 1);
    *std::ranges::find(record, "           INGREDIENTS") = "------INGREDIENTS------";
    record.back() = end_line;
    return record;
  };
  const Lines worked = test_support::worked_recipe();
  Lines input = worked;
  input.insert(input.end(), worked.begin(), worked.end());
  const Lines words = recipe({"Only words."}, "Words");
  input.insert(input.end(), words.begin(), words.end());
  const struct Case {
    std::vector<std::string> options;
    std::string end_line;
  } cases[] = {{{"--strict"}, "-----"},
               {{"--strict", "--charset=utf-8"}, "-----"},
               {{"--end-line=long", "--strict"}, std::string(80, '-')}};
  for (const Case& c : cases) {
    std::map<std::string, std::string> runs[2];
    for (const bool strict : {false, true}) {
      write("MEASURE.TXT", crlf(test_support::worked_measures()));
      write("IN.TXT", crlf(input));
      std::vector<std::string> arguments = c.options;
      if (!strict) std::erase(arguments, "--strict");
      arguments.insert(arguments.end(), {"IN.TXT", "OUT.MMF"});
      const auto result = batch(arguments);
      EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
      EXPECT_EQ(result.standard_output, "Found Input file IN.TXT\nRecipe processed 1\n"
                                        "Recipe processed 2\nRecipe processed 3\n"
                                        "     Title: Words\n"
                                        "Warning, No ingredients found. 3\n\nFinished\n"
                                        "Look at file ERRORS.TXT\nCreated file TEXTONLY.TXT\n");
      runs[strict] = take_files();
    }
    Lines expected = strict_record(1, c.end_line);
    const Lines second = strict_record(2, c.end_line);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(runs[1].at("OUT.MMF"), crlf(expected)) << c.options.back();
    runs[0].erase("OUT.MMF");
    runs[1].erase("OUT.MMF");
    EXPECT_EQ(runs[1], runs[0]) << c.options.back();
  }
}

// The cp437 text in UTF-8 as the test sees it: each byte from 80h as the
// character code page 437 gives it.
std::string in_utf8(std::string_view cp437) {
  std::string text;
  for (const char byte : cp437) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code < 0x80)
      text += byte;
    else
      text += platform::cp437_to_utf8(code);
  }
  return text;
}

TEST_F(OutputOptions, Utf8WritesTheExportAndTheLogInUtf8AndTheSideFilesInCodePage437) {
  const std::string title = "Jalape\xA4o Caf\x82";         // ñ, é
  const std::string ingredient = "2 c jalape\xA4os, \xAB"; // ½
  const std::string direction = "Stir\tgently \xC4\xC4 then serve.";
  const std::string input =
      crlf(recipe({ingredient, "", "DIRECTIONS:", direction}, title)) +
      crlf(recipe({"Toast the bread until it is golden."}, "Pa\xA4"
                                                           "a")) +
      crlf(recipe({"1 1/2 - 2 1/2 c caf\x82"}, "Soupe \x82t\x82")) +
      crlf(recipe({"1 c flour        2 tsp baking powder", "1 c sugar        1 tsp caf\x82"},
                  "Twin \x82"));
  std::map<std::string, std::string> runs[2];
  std::string consoles[2];
  for (const int utf8 : {0, 1}) {
    write("MEASURE.TXT", crlf(convert::testing::kitchen_measures()));
    write("IN.TXT", input);
    const auto result =
        batch(utf8 ? std::vector<std::string>{"--charset=utf-8", "IN.TXT", "OUT.MMF"}
                   : std::vector<std::string>{"IN.TXT", "OUT.MMF"});
    EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
    consoles[utf8] = result.standard_output;
    runs[utf8] = take_files();
  }
  const auto& cp437 = runs[0];
  const auto& utf8 = runs[1];
  EXPECT_EQ(consoles[1], consoles[0]) << "the console lines do not change";
  ASSERT_EQ(utf8.size(), cp437.size());
  for (const char* file : {"OUT.MMF", "QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"})
    ASSERT_TRUE(utf8.contains(file) && !utf8.at(file).empty()) << file;

  // The export and the log: the same characters, so the same columns.
  const std::string& record = utf8.at("OUT.MMF");
  EXPECT_EQ(record, in_utf8(cp437.at("OUT.MMF")));
  EXPECT_EQ(utf8.at("ERRORS.TXT"), in_utf8(cp437.at("ERRORS.TXT")));
  for (const std::string line :
       {"     Title: Jalape\xC3\xB1o Caf\xC3\xA9\r\n", "      2 c  jalape\xC3\xB1os, \xC2\xBD\r\n",
        "Stir\tgently \xE2\x94\x80\xE2\x94\x80 then serve.\r\n"})
    EXPECT_NE(record.find(line), std::string::npos) << line;
  EXPECT_NE(utf8.at("ERRORS.TXT")
                .find("Pa\xC3\xB1"
                      "a  No ingredients"),
            std::string::npos);
  EXPECT_EQ(record.find('\xA4'), std::string::npos) << "no code page 437 byte is left";

  // The side files are QBook text to be converted again: code page 437.
  for (const char* file : {"QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT"})
    EXPECT_EQ(utf8.at(file), cp437.at(file)) << file;
  EXPECT_NE(utf8.at("TEXTONLY.TXT")
                .find("Title: Pa\xA4"
                      "a"),
            std::string::npos);
  EXPECT_EQ(utf8.at("IN.TXT"), input);
}

} // namespace
} // namespace shell
