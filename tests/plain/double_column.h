// Double-column recipes: QBook can print an ingredient list in two columns
// side by side. The first ingredient line of a recipe whose first word is a
// known measure is searched for a gap of blanks after the ingredient name;
// a recipe with one is copied raw to "QB2COL.TXT" instead of being exported.
#pragma once

#include "platform/text_file.h"
#include "tests/plain/classify.h"
#include "tests/plain/recipe.h"

#include <cstdint>

namespace plain {

inline constexpr std::string_view two_column_heading =
    "-Begin Recipe Export- QBook Split starts at column ";

// Sets unit_column, name_column and split_column (0 when no second column)
// from the recipe's first measured ingredient line.
void detect_split_column(const LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe);

// The heading line with the split column, then the block from its second
// line on (the first one, normally the recipe's begin line, is replaced).
void write_two_column_recipe(platform::TextFile& file, std::int16_t split_column,
                             const BlockLines& block);

} // namespace plain
