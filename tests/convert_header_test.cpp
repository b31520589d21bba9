/*
 * Checks how single header lines of a recipe turn into its title, categories and servings lines.
 * Each case passes a text through the helpers that build a LineWork, then hands that to the
 * function under test, which extends a label or updates servings and found in place. Labels and
 * results are set up afresh for each case, so the order of the cases does not matter.
 */
#include "convert/header_fields.h"

#include "convert_line_work.h"

#include <gtest/gtest.h>

#include <string>

namespace convert {
namespace {

using testing::normalised;
using testing::read_line_work;

// The character after the colon is dropped whatever it is, so "TITLE:Apple Pie" loses its A.
// Trailing blanks stay. The label takes 12 of the 80 columns, which leaves room for 68 of the 73
// x.
TEST(TakeTitle, SkipsOneCharacterAfterTheColonAndKeepsTheRest) {
  struct Case {
    std::string input, title_line;
  } cases[] = {
      {"TITLE: Apple Pie", "     Title: Apple Pie"},
      {"Title: Apple Pie  ", "     Title: Apple Pie  "},
      {"TITLE:Apple Pie", "     Title: pple Pie"},
      {"  title: Mixed CASE", "     Title: Mixed CASE"},
      {"TITLE:", "     Title: "},
      {"TITLE: " + std::string(73, 'x'), "     Title: " + std::string(68, 'x')},
  };
  for (const Case& c : cases) {
    const LineWork line = read_line_work(c.input);
    Str<80> title_line = title_label;
    // The marker is looked up in the upper-case copy, so "title:" matches too, yet the title keeps
    // the case it was typed in.
    take_title(line, pos("TITLE:", line.upper_line), title_line);
    EXPECT_EQ(title_line.str(), c.title_line) << c.input;
  }
}

TEST(TakeCategories, CopiesTheKeywordsUnchanged) {
  struct Case {
    std::string input, categories_line;
  } cases[] = {
      {"Keywords: Desserts, Pies", "Categories: Desserts, Pies"},
      {"KEYWORDS:Desserts;Pies ", "Categories: esserts;Pies "},
      {"Keywords:", "Categories: "},
  };
  for (const Case& c : cases) {
    const LineWork line = read_line_work(c.input);
    Str<80> categories_line = categories_label;
    take_categories(line, pos("KEYWORDS:", line.upper_line), categories_line);
    EXPECT_EQ(categories_line.str(), c.categories_line) << c.input;
  }
}

// A number before "servings" yields just its last digit: "12 servings" gives 2. "Serves" goes
// ahead of "Makes" in either order, and the word found is cut to eight characters.
TEST(FindServings, TakesTheFirstNumberAfterTheMarker) {
  struct Case {
    std::string input;
    bool found;
    std::string servings;
  } cases[] = {
      {"Serves 4-6", true, "4"},
      {"Makes 2.5 dozen", true, "2"},
      {"Yield: 4 servings", true, "4"},
      {"Servings: 12", true, "12"},
      {"4 Servings", true, "4"},
      {"12 servings", true, "2"},
      {"Makes about 24 cookies", true, "24"},
      {"Serves 4people", true, "4PEOPLE"},
      {"Serves 1234567890", true, "12345678"},
      {"Serves 6, makes 12", true, "6"},
      {"Makes 12, serves 6", true, "6"},
      {"servings 3", true, "3"},
      {"Serves everyone", false, "        "},
      {"Makes", false, "        "},
      {"2 c flour", false, "        "},
      {"Serve 4", false, "        "},
      {"Makes4 pies", false, "        "},
  };
  for (const Case& c : cases) {
    LinePatterns patterns;
    const LineWork line = normalised(c.input, patterns);
    // Eight blanks, which must still be there after a line without a match.
    Str<8> servings = no_servings;
    bool found = false;
    find_servings(line, servings, found);
    EXPECT_EQ(found, c.found) << c.input;
    EXPECT_EQ(servings.str(), c.servings) << c.input;
  }
}

// Both variables carry over from line to line; once found is true, "Serves 8" leaves the 4 alone.
TEST(FindServings, TheFirstValueFoundStays) {
  LinePatterns patterns;
  Str<8> servings = no_servings;
  bool found = false;
  find_servings(normalised("Serves 4", patterns), servings, found);
  find_servings(normalised("Serves 8", patterns), servings, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(servings.str(), "4");
}

// Zero is recognised by its text: "0" becomes 6, but "00" stays.
TEST(FinishServingsLine, DefaultsToSixWhenMissingOrZero) {
  struct Case {
    std::string servings;
    bool found;
    std::string line;
  } cases[] = {
      {"        ", false, "  Servings: 6"},     {"0", true, "  Servings: 6"},
      {"00", true, "  Servings: 00"},           {"4", true, "  Servings: 4"},
      {"4PEOPLE", true, "  Servings: 4PEOPLE"},
  };
  for (const Case& c : cases) {
    Str<8> servings(c.servings);
    Str<80> servings_line = servings_label;
    finish_servings_line(servings, c.found, servings_line);
    EXPECT_EQ(servings_line.str(), c.line) << c.servings;
  }
}

} // namespace
} // namespace convert
