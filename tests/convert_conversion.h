// Runs whole conversions in a temporary directory, as the shell does: the
// four files opened, convert_recipes, every file closed, the console on
// standard output.
#pragma once

#include "convert/convert.h"
#include "platform/console.h"
#include "platform/scripted/harness.h"
#include "platform/text_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace convert::testing {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

// Lines joined, each ended by CR LF.
inline std::string crlf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A measure table line: the name padded to 14 columns, then the code.
inline std::string measure_entry(std::string_view name, std::string_view code) {
  std::string line(name);
  line.resize(14, ' ');
  return line + std::string(code);
}

// The table of the worked example, and a few more common measures.
inline Lines kitchen_measures() {
  return {measure_entry("CUPS", "c "), measure_entry("CUP", "c "),  measure_entry("C", "c "),
          measure_entry("OZ", "oz"),   measure_entry("CANS", "cn"), measure_entry("LB", "lb"),
          measure_entry("TSP", "ts"),  measure_entry("TBSP", "tb")};
}

// A recipe block with the given body.
inline Lines recipe(const Lines& body, std::string_view title = "Test Dish") {
  Lines lines = {"-Begin Recipe Export-", "Title: " + std::string(title), "Keywords: Tests"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("-End Recipe Export-");
  return lines;
}

// Four recipes, one for each place a recipe can go: the export, TEXTONLY.TXT,
// TOOLONG.TXT and QB2COL.TXT; and the converter's console lines for them.
inline std::string every_destination() {
  return crlf(recipe({"2 c flour"}, "Plain")) + crlf(recipe({"Only words."}, "Words")) +
         crlf(recipe({"1 1/2 - 2 1/2 c broth"}, "Wide")) +
         crlf(recipe({"1 c flour        2 tsp baking powder"}, "Twin"));
}
inline constexpr std::string_view every_destination_console =
    "Recipe processed 1\n"
    "Recipe processed 2\n"
    "     Title: Words\n"
    "Warning, No ingredients found. 2\n"
    "Recipe processed 3\n"
    "     Title: Wide\n"
    "Quantity longer then seven columns. 3\n"
    "Suspected Qbook double column format 4\n";

// Conversions run in a temporary directory of their own.
class Conversions : public test_support::InTempDir {
protected:
  // The lines of a CR LF file, without their line ends.
  static Lines read_lines(const fs::path& path) {
    const std::string text = read(path);
    Lines lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(text.substr(at));
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // Converts INPUT.TXT into OUT.MMF with MEASURE.TXT and "QB2COL.TXT".
  static scripted::Result convert_input(const Lines& measures, std::string_view input,
                                        const OutputOptions& options = {}) {
    return convert_files(crlf(measures), input, options);
  }

  // The same with the measure table's bytes as they are.
  static scripted::Result convert_files(std::string_view measure_text, std::string_view input,
                                        const OutputOptions& options = {}) {
    write("MEASURE.TXT", measure_text);
    write("INPUT.TXT", input);
    return scripted::run([&options] {
      platform::console::use_standard_output();
      RunFiles files;
      files.options = options;
      ASSERT_EQ(platform::open_write(files.two_column, "QB2COL.TXT"), platform::io_ok);
      ASSERT_EQ(platform::open_write(files.export_file, "OUT.MMF"), platform::io_ok);
      ASSERT_EQ(platform::open_read(files.measure, "MEASURE.TXT"), platform::io_ok);
      ASSERT_EQ(platform::open_read(files.input, "INPUT.TXT"), platform::io_ok);
      convert_recipes(files);
      for (platform::TextFile* file :
           {&files.measure, &files.input, &files.export_file, &files.two_column})
        platform::close(*file);
      for (CreatedOnUse* side_file : {&files.log, &files.text_only, &files.too_long})
        if (side_file->opened) platform::close(side_file->file);
    });
  }

  // The lines of the only exported record after its six header lines, up to
  // (not including) its end line of dashes.
  static Lines record_body(const Lines& measures, const Lines& body) {
    const auto result = convert_input(measures, crlf(recipe(body)));
    EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
    Lines lines = read_lines("OUT.MMF");
    EXPECT_GE(lines.size(), 7u) << result.standard_output;
    if (lines.size() < 7) return {};
    EXPECT_EQ(lines.back(), std::string(80, '-'));
    return Lines(lines.begin() + 6, lines.end() - 1);
  }
};

} // namespace convert::testing
