// The plain engine on the golden cases: each case of tests/golden/ is
// converted in-process by plain::convert_recipes, and every output file and
// the console lines must be the bytes that larder-batch recorded, kept as
// files in tests/golden/<case>/ or, for the generated exports, as digests in
// tests/golden/generated.sha256. The console is recorded with the batch
// converter's own lines around the converter's: "Found Input file" before
// them, and after them "Finished" and a line for each side file and for
// QB2COL.TXT when it was written.
//
// And the plain engine's line reader: it must give the lines the platform's
// reader gives, for the line ends, the 1Ah, lines cut to their field and the
// boundaries of the platform's buffer.
#include "golden_files.h"
#include "tests/plain/convert.h"
#include "tests/plain/plain_line_reader.h"
#include "tests/plain/plain_run.h"

#include "bench/export_generator.h"
#include "platform/scripted/harness.h"
#include "platform/text_file.h"

#include "sha256.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test_support::Files; // file name to content

const fs::path golden_dir = GOLDEN_DIR;
const fs::path digests_file = golden_dir / "generated.sha256";
constexpr std::string_view fuzz_separator = "\n@@INPUT@@\n";
constexpr std::string_view example_case = "example_", corpus_case = "corpus_",
                           generated_case = "generated_";
constexpr const char* output_names[] = {"OUT.MMF", "QB2COL.TXT", "ERRORS.TXT", "TEXTONLY.TXT",
                                        "TOOLONG.TXT"};

using test_support::read_whole_file;

std::map<std::string, Files> read_digests() {
  return test_support::read_digests(digests_file);
}

// The folders of tests/golden ("example_NAME" for the example export NAME,
// "corpus_NAME" for the fuzz corpus input NAME), then the generated exports
// of the digests ("generated_SEED_BYTES").
std::vector<std::string> golden_cases() {
  std::vector<std::string> cases;
  for (const auto& entry : fs::directory_iterator(golden_dir))
    if (entry.is_directory()) cases.push_back(entry.path().filename().string());
  std::sort(cases.begin(), cases.end());
  for (const auto& [name, files] : read_digests()) cases.push_back(name);
  return cases;
}

class PlainEngine : public test_support::InTempDir,
                    public ::testing::WithParamInterface<std::string> {
protected:
  // Writes the case's export and measure table here; the export's name.
  static std::string prepare_input(const std::string& name) {
    if (name.starts_with(example_case)) {
      const std::string input = name.substr(example_case.size());
      const fs::path from = fs::path(EXAMPLES_DIR) / input;
      fs::copy_file(from, input);
      fs::copy_file(from.parent_path() / "MEASURE.TXT", "MEASURE.TXT");
      return input;
    }
    if (name.starts_with(generated_case)) {
      std::istringstream seed_and_size(name.substr(generated_case.size()));
      std::uint64_t seed = 0, bytes = 0;
      char underscore = 0;
      seed_and_size >> seed >> underscore >> bytes;
      EXPECT_GT(bytes, 0u) << name;
      bench::generate_export("INPUT.TXT", bytes, seed);
      bench::generate_measure_table("MEASURE.TXT");
      return "INPUT.TXT";
    }
    EXPECT_TRUE(name.starts_with(corpus_case)) << "no input is known for " << name;
    const std::string bytes = read(fs::path(CORPUS_DIR) / name.substr(corpus_case.size()));
    const std::size_t cut = bytes.find(fuzz_separator);
    const bool split = cut != std::string::npos;
    write("MEASURE.TXT", split ? std::string_view(bytes).substr(0, cut) : "");
    write("INPUT.TXT", split ? std::string_view(bytes).substr(cut + fuzz_separator.size()) : bytes);
    return "INPUT.TXT";
  }
};

TEST_P(PlainEngine, MakesTheGoldenOutputs) {
  const std::string& name = GetParam();
  const std::string input = prepare_input(name);
  convert::RunFiles files;
  const scripted::Result result =
      plain::testing::run_conversion(plain::convert_recipes, files, input);
  ASSERT_EQ(result.exit_code, -1) << result.error_report << result.standard_error;

  Files made;
  for (const char* file : output_names)
    if (fs::exists(file)) made[file] = read(file);
  std::string console = "Found Input file " + input + "\n" + result.standard_output;
  console += "\nFinished\n";
  for (const convert::CreatedOnUse* side_file : {&files.log, &files.text_only, &files.too_long}) {
    EXPECT_EQ(side_file->recipes_dropped, 0) << side_file->name;
    if (side_file->opened)
      console += side_file == &files.log ? "Look at file ERRORS.TXT\n"
                                         : "Created file " + std::string(side_file->name) + "\n";
  }
  if (files.two_column_seen) console += "Created double column recipe file QB2COL.TXT\n";
  made["console.txt"] = console;
  made["status.txt"] = "exit 0\n" + result.standard_error;

  Files expected;
  if (name.starts_with(generated_case)) {
    expected = read_digests()[name];
    for (auto& [file, bytes] : made) bytes = test_support::sha256_hex(bytes);
  } else {
    for (const auto& entry : fs::directory_iterator(golden_dir / name))
      expected[entry.path().filename().string()] = read(entry.path());
  }
  test_support::expect_golden_files(expected, made, (golden_dir / name).string());
}

INSTANTIATE_TEST_SUITE_P(Golden, PlainEngine, ::testing::ValuesIn(golden_cases()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Every line of the file as each reader reads it, into a field of N bytes;
// and as the plain reader reads on from a file whose first line the
// platform's reader took.
template <int N> struct BothReadings {
  std::vector<std::string> platform_lines, plain_lines, handed_over_lines;
};

template <int N> BothReadings<N> read_both_ways(const char* name) {
  BothReadings<N> both;
  const scripted::Result result = scripted::run([&] {
    platform::TextFile by_platform, by_plain, handed_over;
    ASSERT_EQ(platform::open_read(by_platform, name), platform::io_ok);
    ASSERT_EQ(platform::open_read(by_plain, name), platform::io_ok);
    ASSERT_EQ(platform::open_read(handed_over, name), platform::io_ok);
    platform::Str<N> line;
    while (platform::read_next_line(by_platform, line)) both.platform_lines.push_back(line.str());
    plain::LineReader reader(by_plain);
    while (reader.next_line(line)) both.plain_lines.push_back(line.str());
    EXPECT_FALSE(reader.next_line(line)) << "a line after the end";
    if (platform::read_next_line(handed_over, line)) {
      both.handed_over_lines.push_back(line.str());
      plain::LineReader reading_on(handed_over);
      while (reading_on.next_line(line)) both.handed_over_lines.push_back(line.str());
    }
    for (platform::TextFile* file : {&by_platform, &by_plain, &handed_over}) platform::close(*file);
  });
  EXPECT_EQ(result.exit_code, -1) << result.error_report;
  return both;
}

class PlainLineReader : public test_support::InTempDir {};

TEST_F(PlainLineReader, ReadsTheLinesOfThePlatformReader) {
  constexpr std::size_t block = platform::TextFile::buffer_size;
  const auto filler = [](std::size_t n) { return std::string(n, 'x'); };
  std::vector<std::string> inputs = {
      "",
      "\r\n",
      "a\r\nb\nc\rd",
      "a\r\r\nb\n\rc\r",
      "a\r\x1A",
      "\x1A",
      "a\x1A\r\nb\r\n",
      std::string(80, 'e') + "\r\n" + std::string(81, 'f') + "\n" + std::string(300, 'g'),
      filler(block - 1) + "\r\nz",
      filler(block - 1) + "\rz",
      filler(block - 1) + "\r",
      filler(block - 1) + "\x1A" + "z\r\n",
      filler(block - 2) + "\r\n\x1A",
      filler(block) + "\n" + filler(block - 1) + "\r\n",
      filler(3 * block + 17) + "\r\nlast",
  };
  // Short lines, long lines and runs of line ends, over more than two buffers.
  std::mt19937 random(20261224);
  for (int n = 0; n < 40; ++n) {
    std::string bytes;
    const std::size_t size = n < 30 ? random() % 400 : 2 * block + random() % block;
    const char ends[] = {'\r', '\n', '\x1A'};
    while (bytes.size() < size) {
      if (random() % 8 == 0)
        bytes += ends[random() % (random() % 20 == 0 ? 3 : 2)];
      else
        bytes.append(random() % 30 == 0 ? 100 + random() % 200 : random() % 12, 'a' + n % 26);
    }
    inputs.push_back(bytes);
  }

  for (const std::string& bytes : inputs) {
    write("IN.TXT", bytes);
    const auto wide = read_both_ways<80>("IN.TXT");
    EXPECT_EQ(wide.plain_lines, wide.platform_lines) << bytes.size() << " bytes";
    EXPECT_EQ(wide.handed_over_lines, wide.platform_lines) << bytes.size() << " bytes";
    const auto narrow = read_both_ways<16>("IN.TXT");
    EXPECT_EQ(narrow.plain_lines, narrow.platform_lines) << bytes.size() << " bytes";
    EXPECT_EQ(narrow.handed_over_lines, narrow.platform_lines) << bytes.size() << " bytes";
  }
}

} // namespace
