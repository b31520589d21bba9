// The recipe being built and the raw block it came from. The driver owns one
// of each; the ingredient, direction and double-column steps fill them.
#pragma once

#include "convert/short_strings.h"

#include <cstdint>
#include <iterator>
#include <optional>

namespace convert {

// The width of Meal-Master's quantity column: quantities are right-aligned in
// it, and a recipe with a wider one is not exported.
inline constexpr int quantity_width = 7;

inline constexpr int max_ingredients = 90;
inline constexpr int max_directions = 200;
inline constexpr int max_pending = 90;
inline constexpr int max_block_lines = 250;

// One Meal-Master ingredient row: written as quantity, a space, measure, a
// space and text.
struct IngredientEntry {
  Str<quantity_width> quantity; // right-aligned; blanks on text-only and continuation rows
  Str<2> measure;               // a measure code, "ts" or 2 spaces
  Str<28> text;
};

// The raw lines of the current block: from the line after the previous end
// marker up to and including the current one. Lines after the 250th are not
// kept.
struct BlockLines {
  Str<80> lines[max_block_lines];
  Str<80>* end = lines; // after the last line kept
  Str<80> dropped;      // where the lines after the 250th are put

  BlockLines() = default;
  BlockLines(const BlockLines&) = delete; // end points into lines
  BlockLines& operator=(const BlockLines&) = delete;

  int count() const { return static_cast<int>(end - lines); }
  void clear() { end = lines; }
  // Where the next line of the block is to be put (the reader takes each
  // line there as it classifies it).
  Str<80>& next_line() { return end != std::end(lines) ? *end++ : dropped; }
};

struct RecipeBuffer {
  // 1: the record header; 2 and 6: a single space; 3 to 5: title,
  // categories and servings (label and value).
  Str<80> header_lines[6];
  Str<8> servings;
  bool servings_found = false;

  IngredientEntry ingredients[max_ingredients]; // rows 1 to ingredient_count
  std::int16_t ingredient_count = 0;
  std::int16_t long_quantity_width = 0; // 0, or the width of a quantity too wide for its column

  Str<80> directions[max_directions]; // lines 1 to direction_count
  std::int16_t direction_count = 0;
  std::int16_t pending_lines[max_pending] = {}; // direction line numbers, oldest first
  std::int16_t pending_count = 0;
  bool ingredients_closed = false;
  bool as_ingredient = false;
  bool as_direction = false;
  bool truncation_reported = false; // a truncation of this recipe has been reported

  // The first measured ingredient line: its second column, its measure word
  // and its ingredient name.
  std::int16_t split_column = 0;
  std::int16_t measured_lines = 0;
  std::optional<std::int16_t> unit_column;
  std::optional<std::int16_t> name_column;

  // The last body line that had a letter; carried over from recipe to recipe.
  std::int16_t prev_letter_column = 0;
  std::int16_t prev_length = 0;

  Str<80>& title_line() { return header_lines[2]; }
  Str<80>& categories_line() { return header_lines[3]; }
  Str<80>& servings_line() { return header_lines[4]; }
  const Str<80>& title_line() const { return header_lines[2]; }
  // Rows and lines are numbered from 1.
  IngredientEntry& ingredient(int number) { return ingredients[number - 1]; }
  const IngredientEntry& ingredient(int number) const { return ingredients[number - 1]; }
  Str<80>& direction(int number) { return directions[number - 1]; }
  const Str<80>& direction(int number) const { return directions[number - 1]; }
};

inline constexpr std::string_view record_header_text =
    "------ Recipe in Meal-Master V7.0 format---Larder Converter Ver 1.0.0";

// Gives every field its value for a new recipe; the row and line contents are
// left to be overwritten, and prev_letter_column and prev_length are kept.
void reset_recipe(RecipeBuffer& recipe);

} // namespace convert
