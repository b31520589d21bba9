/*
 * Puts a recipe buffer back to its starting state: header lines, counts, flags and both columns,
 * so nothing these fields held carries over.
 */
#include "tests/plain/recipe.h"

#include "tests/plain/header_fields.h"

namespace plain {

void reset_recipe(RecipeBuffer& recipe) {
  // Entries 0 to 5 are each assigned anew; 1 and 5 get one space, not an empty string.
  recipe.header_lines[0] = record_header_text;
  recipe.header_lines[1] = " ";
  recipe.header_lines[2] = title_label;
  recipe.header_lines[3] = categories_label;
  recipe.header_lines[4] = servings_label;
  recipe.header_lines[5] = " ";
  recipe.servings = no_servings;
  recipe.servings_found = false;
  recipe.ingredient_count = 0;
  recipe.long_quantity_width = 0;
  recipe.direction_count = 0;
  recipe.pending_count = 0;
  recipe.ingredients_closed = false;
  recipe.as_ingredient = false;
  recipe.as_direction = false;
  recipe.truncation_reported = false;
  recipe.split_column = 0;
  recipe.measured_lines = 0;
  recipe.unit_column.reset();
  recipe.name_column.reset();
}

} // namespace plain
