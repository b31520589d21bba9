/*
 * Stores body lines as directions and corrects that choice when later lines show that some were
 * ingredients without a quantity. Short lines are stored and also listed as pending;
 * move_pending_lines turns them into ingredient rows once an ingredient line, a directions heading
 * or a long line after an aligned one follows. If none does, they stay directions. Line numbers in
 * pending_lines count from 1.
 */
#include "tests/plain/directions.h"

#include "tests/plain/diagnostics.h"
#include "tests/plain/ingredients.h"
#include "tests/plain/strings.h"

#include <algorithm>

namespace plain {

namespace {

// Word delimiters of the heading tests: before the ingredient test, and
// after a line is stored (which also counts "!" as a delimiter).
constexpr CharSet heading_delimiters{" %*+-:<=>"};
constexpr CharSet storage_delimiters{" %*+-:<=>!"};

// "Directions:" passes because the colon only delimits, while "Mix as in directions" has too many
// words. "DIRECTIONS !" is one word only when "!" is a delimiter too.
bool is_heading(const LineWork& line, std::string_view word, const CharSet& delimiters) {
  return pos(word, line.upper_line) > 0 && count_words(line.upper_line, delimiters) == 1;
}

bool is_pending(const RecipeBuffer& recipe, std::int16_t number) {
  const std::int16_t* end = recipe.pending_lines + recipe.pending_count;
  return std::find(recipe.pending_lines, end, number) != end;
}

} // namespace

bool is_directions_heading(const LineWork& line) {
  return is_heading(line, "DIRECTIONS", heading_delimiters);
}

// unit_column and name_column come from the first measured ingredient line. A short line starting
// in either column, followed by one of 60 characters or more, marks the end of the ingredient
// list.
bool follows_aligned_line(const LineWork& line, const RecipeBuffer& recipe) {
  return recipe.pending_count > 0 && recipe.ingredient_count > 0 &&
         trim_blanks(line.upper_line).length() >= 60 && recipe.prev_length < 32 &&
         recipe.prev_letter_column > 4 &&
         (recipe.prev_letter_column == recipe.unit_column ||
          recipe.prev_letter_column == recipe.name_column);
}

void move_pending_lines(RecipeBuffer& recipe, std::int32_t recipe_number) {
  Str<80> moved[max_pending];
  const int moved_count = recipe.pending_count;
  // Copied out first, as closing the gaps below overwrites these lines.
  for (int i = 0; i < moved_count; ++i) moved[i] = recipe.direction(recipe.pending_lines[i]);

  std::int16_t kept = 0;
  for (std::int16_t number = 1; number <= recipe.direction_count; ++number)
    if (!is_pending(recipe, number)) recipe.directions[kept++] = recipe.direction(number);
  recipe.direction_count = kept;
  recipe.pending_count = 0;

  for (int i = 0; i < moved_count; ++i)
    add_ingredient_text(recipe, add_ingredient_row(recipe, recipe_number), moved[i], recipe_number);
}

void store_direction_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                          std::int32_t recipe_number) {
  const auto number = static_cast<std::int16_t>(recipe.direction_count + 1);
  bool stored = true;
  if (number > max_directions) {
    // The first surplus line becomes the marker (in line 200); later ones are
    // dropped, though their length still closes the ingredient list.
    stored = !recipe.truncation_reported;
    report_too_many_direction_lines(recipe, recipe_number, number, recipe.direction_count,
                                    line.line_length, line.raw_line);
  }
  const Str<80> text = trim_blanks(line.raw_line);
  line.line_length = static_cast<std::int16_t>(text.length());
  if (stored) {
    recipe.direction_count = std::min<std::int16_t>(number, max_directions);
    recipe.direction(recipe.direction_count) = text;
    // A second empty line in a row is taken back at once.
    const int count = recipe.direction_count;
    if (count > 1 && recipe.direction(count).empty() && recipe.direction(count - 1).empty())
      --recipe.direction_count;
  }
  recipe.as_direction = false;

  // Long text before the first ingredient, such as an introduction, does not close the list.
  if (recipe.ingredient_count > 0 && line.line_length >= 60) recipe.ingredients_closed = true;
  if (recipe.ingredient_count > 0 && is_heading(line, "DIRECTIONS", storage_delimiters))
    recipe.ingredients_closed = true;

  const bool may_be_ingredient = recipe.pending_count > 0 || recipe.ingredient_count > 0 ||
                                 is_heading(line, "INGREDIENTS", storage_delimiters);
  // The truncation marker overwrites the last line, which may be pending already; without the
  // is_pending test it would be listed, and later moved, twice.
  if (stored && may_be_ingredient && patterns.first_letter > 0 && line.line_length < 60 &&
      !recipe.ingredients_closed && recipe.pending_count < max_pending &&
      !is_pending(recipe, recipe.direction_count))
    recipe.pending_lines[recipe.pending_count++] = recipe.direction_count;
}

void write_direction_lines(platform::TextFile& file, const RecipeBuffer& recipe) {
  for (int i = 1; i <= recipe.direction_count; ++i) {
    // Moving pending lines out can bring two empty lines together, so runs are reduced again here.
    // "Mix.", "", "", "Bake.", "" is written as "Mix.", "", "Bake.".
    const bool next_empty = i == recipe.direction_count || recipe.direction(i + 1).empty();
    if (!(recipe.direction(i).empty() && next_empty))
      platform::write_line(file, recipe.direction(i));
  }
}

} // namespace plain
