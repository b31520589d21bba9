// Fuzz target of the recipe converter.
//
// The input is a measure table and an export file, in this order, joined by
// the line "@@INPUT@@" (an input without it is an export file converted with
// an empty measure table). Both are written as files into a private temporary
// directory and converted as the batch converter does it, twice, and the
// outputs are checked:
// - every file is made of lines ended by CR LF, none holds a 1Ah byte, and
//   no line is longer than its field;
// - each Meal-Master record has its header lines, its rows and its end line
//   in their columns and limits;
// - every recipe the console counted reached exactly one destination: the
//   export records are the processed recipes that were not reported as
//   text-only or too long, and "QB2COL.TXT" holds one block per suspected
//   double-column recipe;
// - side files and the log exist exactly when something went to them;
// - the second run gives the same files and console lines as the first;
// - a third run with --strict gives the same console lines and side files,
//   and an export of as many records, each ended by "-----", whose lines
//   hold no control byte and end with no blank (but an empty "Title: " or
//   "Categories: ").
// A violated check, or a run that ends the program (the conversion of files
// that can be read and written never should), aborts with a message. The
// converter takes the line walk that LARDER_LINE_WALK names, or the quickest.
#include "convert/convert.h"
#include "convert/strings.h"
#include "fuzz/fuzz_host.h"
#include "platform/console.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view separator = "\n@@INPUT@@\n";
constexpr std::string_view record_header =
    "------ Recipe in Meal-Master V7.0 format---Larder Converter Ver 1.0.0 ";
constexpr std::string_view split_header = "-Begin Recipe Export- QBook Split starts at column ";
constexpr const char* output_names[] = {"OUT.MMF", "QB2COL.TXT", "ERRORS.TXT", "TEXTONLY.TXT",
                                        "TOOLONG.TXT"};

fuzz_host::WorkPlaces places;

void return_home() {
  if (places.home >= 0 && fchdir(places.home) != 0) std::abort();
}

// Back in the start directory first, so that the fuzzer writes the input
// where it was told to.
[[noreturn]] void fail(const std::string& what, std::string_view detail = {}) {
  return_home();
  std::fprintf(stderr, "\n*** convert_fuzz: %s\n", what.c_str());
  if (!detail.empty())
    std::fprintf(stderr, "    line: [%.*s]\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::string read_whole(const char* name, bool& exists) {
  std::ifstream in(name, std::ios::binary);
  exists = static_cast<bool>(in);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_whole(const char* name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail(std::string("cannot write ") + name);
}

// The lines of an output file, each of which must end with CR LF and be at
// most max characters long.
std::vector<std::string_view> lines_of(const char* name, std::string_view bytes, std::size_t max) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) fail(std::string(name) + ": last line without CR LF");
    const std::string_view line = bytes.substr(0, end);
    if (line.find_first_of("\r\n\x1A") != std::string_view::npos)
      fail(std::string(name) + ": CR, LF or 1Ah inside a line", line);
    if (line.size() > max)
      fail(std::string(name) + ": line of " + std::to_string(line.size()) + " characters", line);
    lines.push_back(line);
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

// The numbers of the console lines that start with the text.
std::vector<int> console_numbers(std::string_view console, std::string_view text) {
  std::vector<int> numbers;
  while (!console.empty()) {
    const std::size_t end = console.find('\n');
    const std::string_view line = console.substr(0, end);
    if (line.starts_with(text))
      numbers.push_back(std::atoi(std::string(line.substr(text.size())).c_str()));
    console.remove_prefix(end == std::string_view::npos ? console.size() : end + 1);
  }
  return numbers;
}

bool has_console_line(std::string_view console, std::string_view text) {
  return console.find(std::string("\n") + std::string(text)) != std::string_view::npos ||
         console.starts_with(text);
}

// The rows of a record: lines that start with a blank (direction lines are
// stored without leading blanks) are ingredient rows, quantity in columns 1
// to 7, measure in 9 and 10, text from 12 on.
void check_record(const std::vector<std::string_view>& record) {
  if (record.size() < 7) fail("record of fewer than 7 lines");
  if (record.size() > 6 + 90 + 200 + 1) fail("record of more lines than it can hold");
  if (record[1] != " " || record[5] != " ") fail("record: lines 2 and 6 are not one space");
  if (!record[2].starts_with("     Title: ") || !record[3].starts_with("Categories: ") ||
      !record[4].starts_with("  Servings: "))
    fail("record: header labels", record[2]);
  const std::string_view servings = record[4].substr(12);
  if (servings.empty() || servings.size() > 8 || servings == "0")
    fail("record: servings value", record[4]);
  if (record.back() != std::string(80, '-')) fail("record: end line", record.back());
  int rows = 0;
  for (std::size_t i = 6; i + 1 < record.size(); ++i) {
    const std::string_view line = record[i];
    if (line.empty() || static_cast<unsigned char>(line[0]) > ' ') continue;
    ++rows;
    if (line.size() < 11 || line.size() > 11 + 28 || line[7] != ' ' || line[10] != ' ')
      fail("record: ingredient row out of its columns", line);
  }
  if (rows > 90) fail("record: more than 90 ingredient rows");
}

// Checks the export file; returns the record numbers in order.
std::vector<int> check_export(std::string_view bytes) {
  const auto lines = lines_of("OUT.MMF", bytes, 80);
  std::vector<int> numbers;
  std::vector<std::string_view> record;
  for (const std::string_view line : lines) {
    if (record.empty()) {
      if (!line.starts_with(record_header))
        fail("export: record does not start with its header", line);
      numbers.push_back(std::atoi(std::string(line.substr(record_header.size())).c_str()));
    }
    record.push_back(line);
    if (record.size() >= 7 && line == std::string(80, '-')) {
      check_record(record);
      record.clear();
    }
  }
  if (!record.empty()) fail("export: record without its end line");
  return numbers;
}

struct RunOutput {
  std::string files[std::size(output_names)];
  bool exists[std::size(output_names)] = {};
  std::string console;
  bool operator==(const RunOutput&) const = default;
};

RunOutput convert_once(const convert::OutputOptions& options = {}) {
  for (const char* name : output_names) ::unlink(name);
  fuzz_host::clear();
  try {
    convert::RunFiles files;
    files.options = options;
    if (platform::open_write(files.two_column, "QB2COL.TXT") != platform::io_ok ||
        platform::open_write(files.export_file, "OUT.MMF") != platform::io_ok ||
        platform::open_read(files.measure, "MEASURE.TXT") != platform::io_ok ||
        platform::open_read(files.input, "INPUT.TXT") != platform::io_ok)
      fail("cannot open the files of the run");
    convert::convert_recipes(files);
    for (platform::TextFile* file :
         {&files.input, &files.export_file, &files.measure, &files.two_column})
      platform::close(*file);
    for (convert::CreatedOnUse* side_file : {&files.log, &files.text_only, &files.too_long})
      if (side_file->opened) platform::close(side_file->file);
  } catch (const fuzz_host::ProgramEnded& end) {
    fail("the conversion ended the program with exit code " + std::to_string(end.code) + ": " +
         fuzz_host::standard_error());
  }
  RunOutput run;
  for (std::size_t i = 0; i < std::size(output_names); ++i)
    run.files[i] = read_whole(output_names[i], run.exists[i]);
  platform::console::flush();
  run.console = fuzz_host::standard_output();
  return run;
}

// Lines of a side file that end a raw block: those holding "-END" in upper
// case, as the converter finds its end markers.
int end_markers(const std::vector<std::string_view>& lines) {
  int count = 0;
  for (const std::string_view line : lines) {
    std::string upper(line);
    for (char& c : upper) c = convert::upcase_char(c);
    if (upper.find("-END") != std::string::npos) ++count;
  }
  return count;
}

// The recipe frame once more, on its own: how many recipes of the input reach
// their body and their end marker, so must be counted and routed. Lines end
// as the text-file reader ends them and are cut to 80 columns; markers are
// found in upper case.
int framed_recipes(std::string_view input) {
  input = input.substr(0, input.find('\x1A'));
  enum { seek_begin, seek_title, seek_keywords, in_body } state = seek_begin;
  int recipes = 0;
  while (!input.empty()) {
    const std::size_t end = std::min(input.find_first_of("\r\n"), input.size());
    std::string upper(input.substr(0, std::min<std::size_t>(end, 80)));
    std::size_t next = end + 1;
    if (end < input.size() && input[end] == '\r' && end + 1 < input.size() &&
        input[end + 1] == '\n')
      ++next;
    input.remove_prefix(std::min(next, input.size()));
    for (char& c : upper) c = convert::upcase_char(c);
    const auto holds = [&upper](const char* marker) {
      return upper.find(marker) != std::string::npos;
    };
    if (holds("-END")) {
      if (state == in_body) ++recipes;
      state = seek_begin;
    }
    if (state == seek_begin && holds("-BEGIN")) state = seek_title;
    if (state == seek_title && holds("TITLE:")) state = seek_keywords;
    if (state == seek_keywords && holds("KEYWORDS:")) state = in_body;
  }
  return recipes;
}

void check(const RunOutput& run, std::string_view input) {
  const std::string_view console = run.console;
  const auto processed = console_numbers(console, "Recipe processed ");
  const auto split = console_numbers(console, "Suspected Qbook double column format ");
  const auto text_only = console_numbers(console, "Warning, No ingredients found. ");
  const auto too_long = console_numbers(console, "Quantity longer then seven columns. ");

  if (static_cast<int>(processed.size() + split.size()) != framed_recipes(input))
    fail("console: not one line for each framed recipe of the input");

  // Every routed recipe is counted once, in order.
  std::set<int> routed(processed.begin(), processed.end());
  routed.insert(split.begin(), split.end());
  if (routed.size() != processed.size() + split.size() ||
      (!routed.empty() &&
       (*routed.begin() != 1 || *routed.rbegin() != static_cast<int>(routed.size()))))
    fail("console: recipe numbers are not 1, 2, 3, ... once each");

  std::vector<int> exported;
  const std::set<int> side(text_only.begin(), text_only.end());
  for (const int n : processed)
    if (!side.contains(n) && std::find(too_long.begin(), too_long.end(), n) == too_long.end())
      exported.push_back(n);
  if (check_export(run.files[0]) != exported)
    fail("export: records are not the processed recipes that were not set aside");

  // Each block starts with its heading line; a raw line of a block may read
  // the same, so there are at least as many such lines as blocks.
  const auto two_column = lines_of("QB2COL.TXT", run.files[1], 80);
  if (two_column.empty() != split.empty()) fail("QB2COL.TXT: blocks and recipes differ");
  if (!two_column.empty()) {
    if (!two_column[0].starts_with(split_header) ||
        std::atoi(std::string(two_column[0].substr(split_header.size())).c_str()) < 1)
      fail("QB2COL.TXT: first line is not a heading with a column", two_column[0]);
    const auto headings = std::count_if(two_column.begin(), two_column.end(),
                                        [](auto line) { return line.starts_with(split_header); });
    if (headings < static_cast<std::ptrdiff_t>(split.size()))
      fail("QB2COL.TXT: fewer blocks than double-column recipes");
  }

  const bool reported = !text_only.empty() || !too_long.empty() ||
                        has_console_line(console, "Too many Ingredients, truncating") ||
                        has_console_line(console, "Too many lines for Directions, truncating");
  if (run.exists[2] != reported) fail("ERRORS.TXT exists without a report, or is missing");
  lines_of("ERRORS.TXT", run.files[2], 80 + 40 + 6);

  const std::pair<int, const std::vector<int>*> side_files[] = {{3, &text_only}, {4, &too_long}};
  for (const auto& [file, numbers] : side_files) {
    if (run.exists[file] != !numbers->empty())
      fail(std::string(output_names[file]) + " exists without a recipe for it, or is missing");
    const auto lines = lines_of(output_names[file], run.files[file], 80);
    // A block of more than 250 lines loses its end line; the others keep it.
    if (end_markers(lines) > static_cast<int>(numbers->size()))
      fail(std::string(output_names[file]) + ": more blocks than recipes sent to it");
  }
}

// The run with --strict against the usual one: only the export differs,
// and it holds the same records in lines that strict importers take.
void check_strict(const RunOutput& usual, const RunOutput& strict) {
  if (strict.console != usual.console) fail("--strict: other console lines");
  for (std::size_t i = 1; i < std::size(output_names); ++i)
    if (strict.files[i] != usual.files[i] || strict.exists[i] != usual.exists[i])
      fail(std::string("--strict: another ") + output_names[i]);
  const std::size_t records = check_export(usual.files[0]).size();
  std::size_t ends = 0;
  for (const std::string_view line : lines_of("OUT.MMF", strict.files[0], 100'000)) {
    if (std::any_of(line.begin(), line.end(),
                    [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 127; }))
      fail("--strict: a control byte", line);
    if (line.ends_with(' ') && line != "     Title: " && line != "Categories: ")
      fail("--strict: a blank at the end of a line", line);
    ends += line == "-----";
  }
  if (ends != records) fail("--strict: not one end line for each record");
}

// The converter works in the current directory; the fuzzer's own paths
// (corpus, artifacts) are relative to the directory it was started in.
struct InWorkDir {
  InWorkDir() {
    if (chdir(places.work_dir.c_str()) != 0) fail("cannot enter the temporary directory");
  }
  ~InWorkDir() { return_home(); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const std::string error = fuzz_host::start_converter_target("fuzz", places); !error.empty())
    fail(error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const InWorkDir in_work_dir;
  const std::size_t cut = bytes.find(separator);
  write_whole("MEASURE.TXT",
              cut == std::string_view::npos ? std::string_view() : bytes.substr(0, cut));
  write_whole("INPUT.TXT",
              cut == std::string_view::npos ? bytes : bytes.substr(cut + separator.size()));
  const RunOutput first = convert_once();
  check(first, cut == std::string_view::npos ? bytes : bytes.substr(cut + separator.size()));
  if (!(convert_once() == first)) fail("a second run of the same input gave other output");
  check_strict(first,
               convert_once({convert::EndLine::short_dashes, platform::Charset::cp437, true}));
  return 0;
}
