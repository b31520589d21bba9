// The records --strict writes: a table of input lines and the lines written
// for them, the parts' rules, and a property over generated exports: every
// record is valid under a strict reading of the format, and says what the
// usual record says, up to blanks, line breaks and the rewrites of --strict.
#include "bench/export_generator.h"
#include "convert/strict_record.h"
#include "convert_conversion.h"
#include "strict_reading.h"
#include "tests/differential/engine_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace convert {
namespace {

using testing::Lines;

// The short end line chosen here is the "-----" that the tests below strip off or hand to the
// strict reading.
constexpr OutputOptions strict_options{EndLine::short_dashes, platform::Charset::cp437, true};

class StrictRecord : public testing::Conversions {
protected:
  // The table of the kitchen, and T with a code the format does not know.
  static Lines measures() {
    Lines table = testing::kitchen_measures();
    // The code XY is for the "2 T butter" case: the amount stays in its columns, but XY moves into
    // the text and the unit columns are left blank.
    table.push_back(testing::measure_entry("T", "XY"));
    return table;
  }

  // The only record's lines after its header lines, without its end line.
  static Lines strict_body(const Lines& body, std::string_view title = "Test Dish") {
    // Runs a whole conversion and reads the export back. The checks are EXPECTs because a fatal
    // ASSERT cannot be used in a function that returns a value, so the size is tested once more
    // before the iterators are moved.
    const auto result =
        convert_input(measures(), testing::crlf(testing::recipe(body, title)), strict_options);
    EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
    const Lines lines = read_lines("OUT.MMF");
    EXPECT_GE(lines.size(), 7u);
    if (lines.size() < 7) return {};
    EXPECT_EQ(lines.back(), "-----");
    // Six lines go at the front (header, empty, title, categories, servings, empty) and the end
    // line at the back, which is why fewer than 7 lines cannot be cut.
    return Lines(lines.begin() + 6, lines.end() - 1);
  }
};

// Each expected line is spelled out to the column. For "3 1/2-4 c flour" the number 3 1/2 fills
// columns 3 to 7, c stands in column 9, and the upper end moves into the text from column 12 as
// "To 4 c flour", with the unit repeated. A continuation line has its dash in column 12 after 11
// blanks.
TEST_F(StrictRecord, LinesAsWritten) {
  const struct Case {
    const char* what;
    Lines body, written;
  } cases[] = {
      {"a range the range rule does not take", {"3 1/2-4 c flour"}, {"  3 1/2 c  To 4 c flour"}},
      {"a count and size glued by a dash",
       {"2 16-oz cans kidney beans"},
       {"      2    16 oz cans kidney beans"}},
      {"a range of blank-dash-blank", {"10 - 12 ice cubes"}, {"     10    To 12 ice cubes"}},
      {"no number the format allows",
       {"1,001 to 3,000 ft.", "1) Mix the meatballs"},
       {"           1,001 to 3,000 ft.", "           1) Mix the meatballs"}},
      {"a unit code the format does not know", {"2 T butter"}, {"      2    XY butter"}},
      {"a range with a text that grows onto a continuation line",
       {"3 1/2-4 c unbleached all-purpose flour, sifted"},
       {"  3 1/2 c  To 4 c unbleached", "           -all-purpose flour, sifted"}},
      {"sub-headings: a colon, framed by stars, by equals signs and by dashes",
       {"2 c flour", "FILLING:", "1 c sugar", "*GUMBO*", "2 lb okra", "== SAUCE ==", "1 c stock",
        "--- TOP ---", "2 c cream"},
       {"      2 c  flour", "------FILLING------", "      1 c  sugar", "------GUMBO------",
        "      2 lb okra", "------SAUCE------", "      1 c  stock", "------TOP------",
        "      2 c  cream"}},
      {"sub-headings in a row are one heading",
       {"Ingredients", "FOR THE CRUST:", "2 c flour"},
       {"------Ingredients: FOR THE CRUST------", "      2 c  flour"}},
      {"a row with no text takes its unit as its text",
       {"2 c flour", "5 lb ", "1 tsp ", "1 c sugar"},
       {"      2 c  flour", "      5    lb", "      1    ts", "      1 c  sugar"}},
      {"a row of text that would be a continuation of nothing loses its dashes",
       {"2 c flour", "FILLING:", "--- see below", "1 c sugar"},
       {"      2 c  flour", "------FILLING------", "           see below", "      1 c  sugar"}},
      {"the INGREDIENTS heading, and a long sub-heading decided whole",
       {"Ingredients", "2 c flour", "For the crumb topping that goes over the fruit:", "1 c oats"},
       {"------Ingredients------", "      2 c  flour",
        "------For the crumb topping that goes over the fruit------", "      1 c  oats"}},
      {"tabs expanded from column 1 of the line, control bytes blanked, no trailing blanks",
       {"2 c flour\t", "DIRECTIONS:", "Stir\tgently\x01 now.   "},
       {"      2 c  flour", "DIRECTIONS:", "Stir    gently  now."}},
      {"a direction line that starts like an ingredient takes a word of the line before",
       {"2 c flour", "DIRECTIONS:", "Bake at 350 degrees for about",
        "1 hour or until a toothpick comes out clean."},
       {"      2 c  flour", "DIRECTIONS:", "Bake at 350 degrees for",
        "about 1 hour or until a toothpick comes out clean."}},
      {"or becomes one with a line of one word",
       {"2 c flour", "DIRECTIONS:", "In", "a small bowl, beat the eggs."},
       {"      2 c  flour", "DIRECTIONS:", "In a small bowl, beat the eggs."}},
      {"numbered steps, one-line paragraphs and the first line of a paragraph stay",
       {"2 c flour", "DIRECTIONS:", "1. Mix the flour", "2) Stir in 2 c milk", "",
        "2 c of it will do."},
       {"      2 c  flour", "DIRECTIONS:", "1. Mix the flour", "2) Stir in 2 c milk", "",
        "2 c of it will do."}},
      {"a line framed by dashes in the directions is its text, \"MMMMM\" a paragraph break",
       {"2 c flour", "DIRECTIONS:", "Mix.", "-----NOTES-----", "Serve warm.", "MMMMM", "Eat."},
       {"      2 c  flour", "DIRECTIONS:", "Mix.", "NOTES", "Serve warm.", "", "Eat."}},
  };
  for (const Case& c : cases) EXPECT_EQ(strict_body(c.body), c.written) << c.what;
}

// Titles lose trailing blanks and have control bytes turned into blanks. Servings become the whole
// number found in the text: "(about 20)" gives 20, "4people" gives 4, the fraction 3/4 gives 1,
// and a recipe without the line gets 6. The title with control bytes is written in pieces because
// a hex escape takes in the hex digits after it, so the F of "For" would join \x01.
TEST_F(StrictRecord, HeaderLines) {
  const struct Case {
    std::string title;
    Lines body;
    std::string title_line, servings_line;
  } cases[] = {
      {"Irish Soda Bread ",
       {"2 c flour", "Serves (about 20)"},
       "     Title: Irish Soda Bread",
       "  Servings: 20"},
      {"Pie\x01"
       "For\x7F"
       "Two",
       {"2 c flour", "Serves 4people"},
       "     Title: Pie For Two",
       "  Servings: 4"},
      {"Half", {"2 c flour", "Serves 3/4"}, "     Title: Half", "  Servings: 1"},
      {"None", {"2 c flour"}, "     Title: None", "  Servings: 6"},
      {"", {"2 c flour"}, "     Title: ", "  Servings: 6"},
  };
  for (const Case& c : cases) {
    const auto result =
        convert_input(measures(), testing::crlf(testing::recipe(c.body, c.title)), strict_options);
    ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
    const Lines lines = read_lines("OUT.MMF");
    // Fatal, since the fixed indexes below would run past a shorter list.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], c.title_line);
    EXPECT_EQ(lines[3], "Categories: Tests");
    EXPECT_EQ(lines[4], c.servings_line);
    EXPECT_EQ(lines[5], "");
  }
  // An empty category line keeps the blank after its label.
  write("MEASURE.TXT", testing::crlf(measures()));
  // The input is given line by line so that its Keywords line can stand without a value.
  const auto result =
      convert_input(measures(),
                    testing::crlf({"-Begin Recipe Export-", "Title: Plain",
                                   "Keywords:", "2 c flour", "-End Recipe Export-"}),
                    strict_options);
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(read_lines("OUT.MMF")[3], "Categories: ");
}

// A number counts only where the text ends or a blank or dash follows it. So "3 1/2-4" splits into
// "3 1/2" and "-4", while "1,001", "1)", "1." and "2x" go whole into the rest with an empty
// number. Blanks between the two parts belong to neither, but the dash stays with the rest.
TEST(StrictParts, Amounts) {
  const struct Case {
    std::string_view quantity, number, rest;
  } cases[] = {
      {"12", "12", ""},          {"1.5", "1.5", ""},         {"1/2", "1/2", ""},
      {"1 1/2", "1 1/2", ""},    {"3 1/2-4", "3 1/2", "-4"}, {"2 16", "2", "16"},
      {"10 - 12", "10", "- 12"}, {"1,001", "", "1,001"},     {"1)", "", "1)"},
      {"1.", "", "1."},          {"1/2/3", "", "1/2/3"},     {"2x", "", "2x"},
  };
  for (const Case& c : cases) {
    const strict::Amount amount = strict::split_amount(c.quantity);
    EXPECT_EQ(amount.number, c.number) << c.quantity;
    EXPECT_EQ(amount.rest, c.rest) << c.quantity;
  }
}

// A frame has to stand on both sides, so "*hot" and "-and more" are no headings, and a colon with
// nothing before it names none. The word Ingredients is a heading by itself, but not with more
// words after it.
TEST(StrictParts, SubHeadings) {
  const struct Case {
    std::string_view text;
    const char* name; // nullptr: none
  } cases[] = {
      {"FILLING:", "FILLING"},
      {"*GUMBO*", "GUMBO"},
      {"= Sauce =", "Sauce"},
      {"--- INGREDIENTS ---", "INGREDIENTS"},
      {"Ingredients", "Ingredients"},
      {"<<Ingredients>>", "Ingredients"},
      {"-and more", nullptr},
      {"*hot", nullptr},
      {"salt and pepper to taste", nullptr},
      {":", nullptr},
      {"Ingredients for two", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> name = strict::sub_heading_name(c.text);
    EXPECT_EQ(name.has_value(), c.name != nullptr) << c.text;
    // A mismatch in whether there is a name has been reported above; this guard keeps an empty
    // optional and a null pointer from being read.
    if (name && c.name) {
      EXPECT_EQ(*name, c.name) << c.text;
    }
  }
}

// The converter's rule and the strict reading's, which is written apart from
// it, on one table.
TEST(StrictParts, LinesThatStartLikeAnIngredient) {
  const struct Case {
    std::string_view line;
    bool starts_so;
  } cases[] = {
      {"1 hour or until a toothpick comes out clean.", true},
      {"2 c of the sauce", true},
      {"1 1/2 cups milk, then stir", true},
      {"a small bowl, beat the eggs", true},
      {"An hour later, serve", true},
      {"10 to 12 minutes more", true},
      {"2 1/4 - 3 3/4 ts baking soda", true},
      {"1 -1/2 tsp. butter", true},
      {"-- 4 ml flour", true},
      {"- 1 1/2 c. chicken breasts", true},
      {"350 degrees for an hour", false},
      {"1. Mix the flour", false},
      {"2) Stir the sauce", false},
      {"a few minutes", false},
      {"In a small bowl", false},
      {"1 c", false}, // nothing after the unit
  };
  // Both functions are held to the same answer, so a change to one pattern that moves a case in
  // this table shows which of the two has left it.
  for (const Case& c : cases) {
    EXPECT_EQ(strict::starts_like_ingredient(c.line), c.starts_so) << c.line;
    EXPECT_EQ(strict_reading::starts_like_ingredient(c.line), c.starts_so) << c.line;
  }
}

// The text a comparison of records looks at: every character but blanks,
// control bytes and the marks that --strict may rewrite away (continuation
// dashes, frames and colons of headings, rules).
std::string marks_of(const std::vector<std::string>& lines) {
  // The lines are joined with nothing between them, so a word moved to the next line makes no
  // difference. "           -all-purpose flour" becomes "allpurposeflour" and
  // "------FILLING------" becomes "FILLING", the same as "FILLING:" gives.
  std::string kept;
  for (const std::string& line : lines) {
    if (line == "MMMMM") continue; // written as a paragraph break
    for (const char c : line)
      if (static_cast<unsigned char>(c) > ' ' && c != 127 &&
          std::string_view("-:*=%+<>!").find(c) == std::string_view::npos)
        kept += c;
  }
  return kept;
}

std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  // The search goes on one character after each hit, so overlapping hits would count too; "To"
  // cannot overlap itself.
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The records of an export, each as its lines, split at the record header
// lines (the header text, a blank and the recipe's number).
std::vector<std::vector<std::string>> records_of(const std::string& file) {
  std::vector<std::vector<std::string>> records;
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with('\r')) line.pop_back();
    // The minimum keeps substr from throwing on a line shorter than the header text, which then
    // gets an empty number and starts no record.
    const std::string_view number =
        std::string_view(line).substr(std::min(line.size(), record_header_text.size() + 1));
    if (line.starts_with(std::string(record_header_text) + " ") && !number.empty() &&
        number.find_first_not_of("0123456789") == std::string_view::npos)
      records.emplace_back();
    // A header line is the first line of its own record, and lines before the first header are
    // dropped.
    if (!records.empty()) records.back().push_back(line);
  }
  return records;
}

class StrictProperty : public test_support::InTempDir {
protected:
  // Converts the same input as usual and then with --strict, and holds the second run against the
  // first. Three things are compared: console and side files byte for byte, the export against the
  // format's rules, and each record's content against its usual form.
  void check(const std::string& measure_table, const std::string& export_text,
             const std::string& name) {
    differential::Outputs usual, strict;
    std::string reason, consoles[2];
    for (const bool is_strict : {false, true}) {
      // A failed ASSERT inside this lambda leaves only the lambda, so check itself goes on to the
      // exit code test after it.
      const scripted::Result ran = scripted::run([&] {
        platform::console::use_standard_output();
        differential::clean_directory();
        ASSERT_TRUE(differential::run_engine(convert_recipes, measure_table, export_text,
                                             {is_strict ? strict_options : OutputOptions{}, ""},
                                             is_strict ? strict : usual, reason))
            << reason;
      });
      ASSERT_EQ(ran.exit_code, -1) << ran.error_report;
      consoles[is_strict] = ran.standard_output;
    }
    EXPECT_EQ(consoles[1], consoles[0]) << name;
    // Starts at 1 because file 0 is the export, the one output that --strict may change.
    for (std::size_t i = 1; i < differential::output_names.size(); ++i)
      EXPECT_EQ(strict.files[i], usual.files[i]) << name << " " << differential::output_names[i];

    const strict_reading::Reading reading = strict_reading::read(strict.files[0], "-----");
    // Not fatal, so a single run lists all the faults of the export and still compares its
    // records.
    for (const std::string& fault : reading.faults) ADD_FAILURE() << name << " " << fault;
    const auto usual_records = records_of(usual.files[0]);
    const auto strict_records = records_of(strict.files[0]);
    // Both counts are settled before the loop, which uses one index for the two lists. The strict
    // reading must also find as many records as the split by header lines does.
    ASSERT_EQ(strict_records.size(), usual_records.size()) << name;
    ASSERT_EQ(reading.records.size(), usual_records.size()) << name;
    for (std::size_t r = 0; r < usual_records.size(); ++r)
      check_record(usual_records[r], strict_records[r], name + " record " + std::to_string(r + 1));
  }

  // The title and categories say the same up to blanks and control bytes;
  // the servings are the whole number the usual value starts with (or a
  // fraction's, or the default); and the rest of the record says the same in
  // the same order, but for the "To" and the unit of a range lead.
  static void check_record(const std::vector<std::string>& usual,
                           const std::vector<std::string>& strict, const std::string& where) {
    ASSERT_GE(usual.size(), 7u) << where;
    ASSERT_GE(strict.size(), 7u) << where;
    for (const std::size_t i : {2u, 3u})
      EXPECT_EQ(marks_of({strict[i]}), marks_of({usual[i]})) << where << ": " << strict[i];
    // The label "  Servings: " is 12 characters long, so the value starts at index 12.
    const std::string usual_servings = usual[4].substr(12), strict_servings = strict[4].substr(12);
    // One of three is enough: "4people" starts with the 4 written for it, a fraction such as 3/4
    // may become another number, and 6 is the default. The last two do not check the value any
    // further.
    EXPECT_TRUE(usual_servings.starts_with(strict_servings) ||
                usual_servings.find('/') != std::string::npos || strict_servings == "6")
        << where << ": " << usual_servings << " as " << strict_servings;

    const std::string said = marks_of({usual.begin() + 6, usual.end() - 1});
    const std::string written = marks_of({strict.begin() + 6, strict.end() - 1});
    // Walks through the strict text and moves on in the usual text at each match, so every usual
    // character must turn up in order while extra ones are passed over. With "31/24cflour" against
    // "31/2cTo4cflour", the c, T and o before the 4 are skipped and at reaches 11, the full
    // length.
    std::size_t at = 0;
    for (const char c : written)
      if (at < said.size() && said[at] == c) ++at;
    EXPECT_EQ(at, said.size()) << where << ": lost from\n"
                               << said.substr(at) << "\nin\n"
                               << written;
    // Counts the "To"s that the strict text has beyond the usual one. Taking off the smaller count
    // stops the unsigned difference from wrapping below zero.
    const std::size_t leads =
        count_of(written, "To") - std::min(count_of(written, "To"), count_of(said, "To"));
    // Each range lead may add 4 characters: the two of "To" and a unit code of up to two. If the
    // strict text were shorter, the unsigned difference would wrap to a huge value and fail here
    // as well.
    EXPECT_LE(written.size() - said.size(), 4 * leads) << where << ":\n" << said << "\n" << written;
  }
};

TEST_F(StrictProperty, GeneratedExports) {
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    bench::generate_export("GENERATED.TXT", 200'000, seed);
    // Read as binary so that the CR LF line ends reach the engine as they stand in the file.
    std::ifstream file("GENERATED.TXT", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    check(bench::measure_table_text(), text, "generated seed " + std::to_string(seed));
  }
}

TEST_F(StrictProperty, AdversarialExports) {
  for (std::uint64_t seed = 1; seed <= 600; ++seed) {
    const bench::GeneratedCase c = bench::generate_adversarial_case(seed);
    // Each case brings its own measure table, and the seed in the name tells which case to
    // generate again after a failure.
    check(c.measure_table, c.export_text, "adversarial seed " + std::to_string(seed));
  }
}

// Runs the example files through the same checks with the measure table that lies beside them.
TEST_F(StrictProperty, TheExamples) {
  for (const char* name : {"BAKING.TXT", "SUPPERS.TXT"}) {
    const auto read_whole = [](const std::string& path) {
      std::ifstream file(path, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(file)), {});
    };
    check(read_whole(EXAMPLES_DIR "/MEASURE.TXT"), read_whole(std::string(EXAMPLES_DIR "/") + name),
          name);
  }
}

} // namespace
} // namespace convert
