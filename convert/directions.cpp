#include "convert/directions.h"

#include "convert/diagnostics.h"
#include "convert/ingredients.h"
#include "convert/strings.h"

#include <algorithm>
#include <cstring>

namespace convert {

namespace {

// Word delimiters of the heading tests before the ingredient test.
constexpr CharSet heading_delimiters{" %*+-:<=>"};

// upper_text is the line's upper_text() as it was read.
template <UpperWord word>
bool is_heading(const LineWork& line, std::string_view upper_text, const CharSet& delimiters) {
  return find_upper<word>(line, upper_text) > 0 && is_one_word(upper_text, delimiters);
}

bool is_directions(const LineWork& line, std::string_view upper_text, const CharSet& delimiters) {
  return is_heading<"DIRECTIONS">(line, upper_text, delimiters);
}
bool is_ingredients(const LineWork& line, std::string_view upper_text, const CharSet& delimiters) {
  return is_heading<"INGREDIENTS">(line, upper_text, delimiters);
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

namespace {

// While the ingredient list is open: closes it on a long line or a
// "DIRECTIONS" heading, and keeps a short line pending while ingredients may
// still follow. upper_text is the line's upper_text() as it was read.
void mark_list_boundary(const LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                        std::string_view upper_text, bool stored) {
  if (recipe.ingredient_count > 0 &&
      (line.line_length >= 60 || is_directions(line, upper_text, storage_delimiters))) {
    recipe.ingredients_closed = true;
    return;
  }
  const bool may_be_ingredient = recipe.pending_count > 0 || recipe.ingredient_count > 0 ||
                                 is_ingredients(line, upper_text, storage_delimiters);
  if (stored && may_be_ingredient && patterns.first_letter > 0 && line.line_length < 60 &&
      recipe.pending_count < max_pending && !last_line_is_pending(recipe))
    recipe.pending_lines[recipe.pending_count++] = recipe.direction_count;
}

// Takes the line's text, trimmed, as direction line number (its own start
// in one copy of fixed size). An empty line after an empty line is not kept.
[[gnu::always_inline]] inline void store_text(RecipeBuffer& recipe, std::int16_t number,
                                              const Str<line_width>& raw_line,
                                              std::string_view text) {
  Str<line_width>& stored_line = recipe.direction(number);
  if (text.data() == raw_line.data) {
    std::memcpy(stored_line.data, raw_line.data, line_width);
    stored_line.len = static_cast<std::uint8_t>(text.size());
  } else {
    stored_line = text;
  }
  recipe.direction_count =
      text.empty() && number > 1 && recipe.direction(number - 1).empty() ? number - 1 : number;
}

} // namespace

// Out of line: most lines are stored without a call.
[[gnu::noinline]] void store_any_direction_line(LineWork& line, const LinePatterns& patterns,
                                                RecipeBuffer& recipe, std::int32_t recipe_number) {
  const std::string_view upper_text = line.upper_text(); // before the line is trimmed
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
  if (stored)
    store_text(recipe, std::min<std::int16_t>(number, max_directions), line.raw_line, text);
  recipe.as_direction = false;
  if (!recipe.ingredients_closed) mark_list_boundary(line, patterns, recipe, upper_text, stored);
}

void store_direction_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                          std::int32_t recipe_number) {
  // The usual line: within the limit, after the ingredient list has closed,
  // and without blanks before its text. Stored without a call.
  const auto number = static_cast<std::int16_t>(recipe.direction_count + 1);
  if (number <= max_directions && recipe.ingredients_closed &&
      (line.raw_line.empty() || static_cast<std::uint8_t>(line.raw_line.data[0]) > ' ')) {
    const std::string_view text = trim_blanks(line.raw_line);
    line.line_length = static_cast<std::int16_t>(text.size());
    store_text(recipe, number, line.raw_line, text);
    recipe.as_direction = false;
    return;
  }
  store_any_direction_line(line, patterns, recipe, recipe_number);
}

void write_direction_lines(platform::TextFile& file, const RecipeBuffer& recipe) {
  const int count = recipe.direction_count;
  // An empty line followed by another empty line or by the end is left out.
  const auto kept = [&](int i) {
    return !recipe.direction(i).empty() || (i < count && !recipe.direction(i + 1).empty());
  };
  // Where the buffer has the room for them all, each is copied as its whole
  // field; the lines after it write over what lies beyond its end.
  if (char* out = count > 0 ? platform::lines_room(file, count, line_width) : nullptr) {
    for (int i = 1; i <= count; ++i)
      if (kept(i)) out = platform::put_line_end(platform::put_whole(recipe.direction(i), out));
    platform::take_lines_in_room(file, out);
    return;
  }
  for (int i = 1; i <= count; ++i)
    if (kept(i)) platform::write_line(file, recipe.direction(i));
}

} // namespace convert
