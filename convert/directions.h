// Direction lines and the boundary between ingredients and directions. Short
// direction lines that follow an ingredient are held as pending: they may
// still be ingredient text (a sub-heading, "salt and pepper to taste") and
// move into the ingredient list when a later line shows that they are.
#pragma once

#include "convert/classify.h"
#include "convert/recipe.h"
#include "convert/strings.h"
#include "platform/text_file.h"

#include <cstdint>

namespace convert {

// Word delimiters of the heading tests after a line is stored: those of the
// tests before the ingredient test, and "!".
inline constexpr CharSet storage_delimiters{" %*+-:<=>!"};

// is_directions_heading on a line that may hold the word.
bool search_directions_heading(const LineWork& line);

// A "DIRECTIONS" line of a single word, such as "Directions:" or
// "--- DIRECTIONS ---". Inline: most lines hold not all of the word's letters
// and need no call.
inline bool is_directions_heading(const LineWork& line) {
  return may_hold<"DIRECTIONS">(line) && search_directions_heading(line);
}

// follows_aligned_line while a line is pending.
bool follows_aligned_pending_line(const LineWork& line, const RecipeBuffer& recipe);

// A long line of text after a short pending line that began exactly under the
// measure word or the ingredient name of the recipe's first measured line.
// Inline: it is asked of most body lines, and most have no line pending.
inline bool follows_aligned_line(const LineWork& line, const RecipeBuffer& recipe) {
  return recipe.pending_count > 0 && follows_aligned_pending_line(line, recipe);
}

// Moves the pending direction lines, oldest first, into the ingredient list
// as rows with a blank quantity and measure.
void move_pending_lines(RecipeBuffer& recipe, std::int32_t recipe_number);

// Stores the line trimmed (line_length becomes its length), closes the
// ingredient list on a long line or a "DIRECTIONS" heading, and keeps a short
// line pending while ingredients may still follow. The line that would be
// the 201st becomes the truncation marker in line 200 (reported once per
// recipe); later surplus lines are not stored.
void store_direction_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                          std::int32_t recipe_number);
// The general way of store_direction_line, which any line may take. The
// usual line (within the limit, after the ingredient list has closed, without
// blanks before its text) is stored without a call; tests hold it to this.
void store_any_direction_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                              std::int32_t recipe_number);

// Writes the direction lines, leaving out an empty line that is followed by
// another empty line or by the end.
void write_direction_lines(platform::TextFile& file, const RecipeBuffer& recipe);

} // namespace convert
