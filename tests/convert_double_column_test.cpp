#include "convert/double_column.h"

#include "convert/ingredients.h"
#include "convert_line_work.h"

#include <gtest/gtest.h>

#include <string>

namespace convert {
namespace {

TEST(DetectSplitColumn, FindsASecondColumnAfterTheName) {
  struct Case {
    std::string line;
    int split_column, unit_column, name_column;
  } cases[] = {
      // The gap ends at the second column's quantity, its word, or an other
      // character, whichever comes first.
      {"1 c flour        2 tsp baking powder", 18, 3, 5},
      {"1 c flour     Salt", 15, 3, 5},
      {"1 c flour    ;2 c sugar", 14, 3, 5},
      {"1 1/2 c flour  2 c sugar", 16, 7, 9},
      // Trailing blanks count as a gap.
      {"1 c flour  ", 10, 3, 5},
      // Single blanks only: no second column.
      {"1 c flour, sifted", 0, 3, 5},
      // Without a gap, a name that starts with a dash gives the offset of its
      // first letter.
      {"1 c -divided", 1, 3, 5},
      // The name is found anywhere in the line, and may be empty.
      {"2 c  flour", 0, 3, 6},
      {"1 c c sugar", 0, 3, 3},
      {"1 cup ", 0, 3, 0},
      // Lines of 63 columns and more, and a control code in the name.
      {"1 c flour" + std::string(45, ' ') + "2 c sugar", 55, 3, 5},
      {"1 c flour" + std::string(44, ' ') + "2 c sugar", 54, 3, 5},
      {"1 c flour" + std::string(60, ' ') + "2 c sugar", 70, 3, 5},
      {"1 c flour   2 c sugar" + std::string(40, ' ') + "x", 62, 3, 5},
      {"1 c fl\tour   2 c sugar", 14, 3, 5},
      // The first of the longest gaps, counting at most 10 blanks.
      {"1 c flour" + std::string(9, ' ') + "x" + std::string(10, ' ') + "2 tsp salt", 30, 3, 5},
      {"1 c flour" + std::string(10, ' ') + "x" + std::string(11, ' ') + "2 tsp salt", 10, 3, 5},
  };
  for (const Case& c : cases) {
    LinePatterns patterns;
    const LineWork line = testing::normalised(c.line, patterns);
    RecipeBuffer recipe;
    reset_recipe(recipe);
    detect_split_column(line, patterns, recipe);
    EXPECT_EQ(recipe.split_column, c.split_column) << c.line;
    EXPECT_EQ(recipe.unit_column, c.unit_column) << c.line;
    EXPECT_EQ(recipe.name_column, c.name_column) << c.line;
  }
}

TEST(DetectSplitColumn, RunsOnlyOnTheFirstMeasuredLine) {
  MeasureTable table;
  add_measure(table, "C             ", "c ");
  RecipeBuffer recipe;
  reset_recipe(recipe);
  for (const char* text : {"3 eggs      2 ripe bananas", "1 c flour", "1 c sugar     2 c milk"}) {
    LinePatterns patterns;
    LineWork line = testing::normalised(text, patterns);
    parse_ingredient_line(line, patterns, recipe, table, 0);
  }
  EXPECT_EQ(recipe.measured_lines, 2);
  EXPECT_EQ(recipe.split_column, 0);
}

// The dash that apply_dash_fix blanks before the split is looked for is a
// blank of the line the name is read from, also where the measure word ends
// the line.
TEST(DetectSplitColumn, ReadsTheLineAsTheDashFixLeftIt) {
  MeasureTable table;
  add_measure(table, "C             ", "c ");
  add_measure(table, "CUPS          ", "c ");
  add_measure(table, "LB            ", "lb");
  struct Case {
    const char* text;
    int split_column, name_column;
  } cases[] = {
      {"2 - lb", 0, 5},
      // Without a blank after the measure word, the name is the first word
      // after the first column: "/2", whose digit starts a second column.
      {"1/2 - cups", 1, 2},
      {"2 - lb flour     1 c sugar", 18, 8},
  };
  for (const Case& c : cases) {
    RecipeBuffer recipe;
    reset_recipe(recipe);
    LinePatterns patterns;
    LineWork line = testing::normalised(c.text, patterns);
    parse_ingredient_line(line, patterns, recipe, table, 0);
    EXPECT_EQ(recipe.split_column, c.split_column) << c.text;
    EXPECT_EQ(recipe.name_column, c.name_column) << c.text;
  }
}

// The count of measured lines never wraps round to 1 again, however long the
// recipe: a later two-column line is not examined.
TEST(DetectSplitColumn, RunsOnceInARecipeOfMoreThan65535MeasuredLines) {
  MeasureTable table;
  add_measure(table, "C             ", "c ");
  RecipeBuffer recipe;
  reset_recipe(recipe);
  LinePatterns patterns;
  LineWork line = testing::normalised("1 c flour", patterns);
  parse_ingredient_line(line, patterns, recipe, table, 0);
  const LineWork twin = testing::normalised("1 c sugar     2 c milk", patterns);
  for (int i = 0; i < 65536; ++i) {
    recipe.ingredient_count = 0; // keep the rows within their limit
    line = twin;
    parse_ingredient_line(line, patterns, recipe, table, 0);
  }
  EXPECT_EQ(recipe.split_column, 0);
  EXPECT_GT(recipe.measured_lines, 1);
}

} // namespace
} // namespace convert
