#include "convert/directions.h"

#include "convert/diagnostics.h"
#include "convert/ingredients.h"
#include "convert/strings.h"
#include "convert/word_search.h"

#include <algorithm>
#include <cstring>

namespace convert {

namespace {

// Word delimiters of the heading tests: before the ingredient test, and
// after a line is stored (which also counts "!" as a delimiter).
constexpr CharSet heading_delimiters{" %*+-:<=>"};
constexpr CharSet storage_delimiters{" %*+-:<=>!"};

// upper_text is the line's upper_text() as it was read. The word is found
// through its letter at index anchor (a rare one).
template <UpperWord word, std::size_t anchor>
bool is_heading(const LineWork& line, std::string_view upper_text, const CharSet& delimiters) {
  return find_upper_through<word, anchor>(line, upper_text) > 0 &&
         is_one_word(upper_text, delimiters);
}

// The headings, each with the index of its rarest letter.
bool is_directions(const LineWork& line, std::string_view upper_text, const CharSet& delimiters) {
  return is_heading<"DIRECTIONS", 4>(line, upper_text, delimiters); // C
}
bool is_ingredients(const LineWork& line, std::string_view upper_text, const CharSet& delimiters) {
  return is_heading<"INGREDIENTS", 2>(line, upper_text, delimiters); // G
}

// Pending line numbers rise, and none is above the last stored line: that one
// is pending when it is the last pending line.
bool last_line_is_pending(const RecipeBuffer& recipe) {
  return recipe.pending_count > 0 &&
         recipe.pending_lines[recipe.pending_count - 1] == recipe.direction_count;
}

} // namespace

bool search_directions_heading(const LineWork& line) {
  return is_directions(line, line.upper_text(), heading_delimiters);
}

bool follows_aligned_pending_line(const LineWork& line, const RecipeBuffer& recipe) {
  return recipe.ingredient_count > 0 && recipe.prev_length < 32 && recipe.prev_letter_column > 4 &&
         (recipe.prev_letter_column == recipe.unit_column ||
          recipe.prev_letter_column == recipe.name_column) &&
         trim_blanks(line.upper_text()).size() >= 60;
}

void move_pending_lines(RecipeBuffer& recipe, std::int32_t recipe_number) {
  if (recipe.pending_count == 0) return;
  // The pending lines become rows first; the direction lines are then closed
  // up over them. Pending line numbers rise, so one walk finds them all.
  for (int i = 0; i < recipe.pending_count; ++i)
    add_ingredient_text(recipe, add_ingredient_row(recipe, recipe_number),
                        recipe.direction(recipe.pending_lines[i]), recipe_number);
  // The lines before the first pending one stay where they are.
  std::int16_t kept = static_cast<std::int16_t>(recipe.pending_lines[0] - 1);
  int next_pending = 0;
  for (std::int16_t number = recipe.pending_lines[0]; number <= recipe.direction_count; ++number) {
    if (next_pending < recipe.pending_count && recipe.pending_lines[next_pending] == number) {
      ++next_pending;
    } else {
      recipe.directions[kept++] = recipe.direction(number);
    }
  }
  recipe.direction_count = kept;
  recipe.pending_count = 0;
}

void store_direction_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                          std::int32_t recipe_number) {
  const std::int16_t read_length = line.line_length; // the heading tests read the line as read
  const auto upper_text = [&] {
    return line.upper_line.view().substr(0, static_cast<std::size_t>(read_length) + 1);
  };
  const auto number = static_cast<std::int16_t>(recipe.direction_count + 1);
  bool stored = true;
  if (number > max_directions) {
    // The first surplus line becomes the marker (in line 200); later ones are
    // dropped, though their length still closes the ingredient list.
    stored = !recipe.truncation_reported;
    report_too_many_direction_lines(recipe, recipe_number, number, recipe.direction_count,
                                    line.line_length, line.raw_line);
  }
  const std::string_view text = trim_blanks(line.raw_line);
  line.line_length = static_cast<std::int16_t>(text.size());
  if (stored) {
    const std::int16_t count = std::min<std::int16_t>(number, max_directions);
    Str<line_width>& stored_line = recipe.direction(count);
    if (text.data() == line.raw_line.data) { // the buffer's start, in one copy of fixed size
      std::memcpy(stored_line.data, line.raw_line.data, line_width);
      stored_line.len = static_cast<std::uint8_t>(text.size());
    } else {
      stored_line = text;
    }
    // An empty line after an empty line is not kept.
    recipe.direction_count =
        text.empty() && count > 1 && recipe.direction(count - 1).empty() ? count - 1 : count;
  }
  recipe.as_direction = false;

  // (A closed list needs no look for the heading.)
  if (recipe.ingredient_count > 0 && !recipe.ingredients_closed &&
      (line.line_length >= 60 || is_directions(line, upper_text(), storage_delimiters)))
    recipe.ingredients_closed = true;

  const bool may_be_ingredient = recipe.pending_count > 0 || recipe.ingredient_count > 0 ||
                                 is_ingredients(line, upper_text(), storage_delimiters);
  if (stored && may_be_ingredient && patterns.first_letter > 0 && line.line_length < 60 &&
      !recipe.ingredients_closed && recipe.pending_count < max_pending &&
      !last_line_is_pending(recipe))
    recipe.pending_lines[recipe.pending_count++] = recipe.direction_count;
}

void write_direction_lines(platform::TextFile& file, const RecipeBuffer& recipe) {
  for (int i = 1; i <= recipe.direction_count; ++i) {
    const bool next_empty = i == recipe.direction_count || recipe.direction(i + 1).empty();
    if (!(recipe.direction(i).empty() && next_empty))
      platform::write_line(file, recipe.direction(i));
  }
}

} // namespace convert
