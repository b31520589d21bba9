// The three labelled header lines of a Meal-Master record: the title and the
// categories from the marked lines at the head of a recipe, and a servings
// value found anywhere in its body.
#pragma once

#include "convert/classify.h"
#include "convert/short_strings.h"

#include <string_view>

namespace convert {

// Header lines 3 to 5 as a recipe starts; values are appended from column 13.
inline constexpr std::string_view title_label = "     Title: ";
inline constexpr std::string_view categories_label = "Categories: ";
inline constexpr std::string_view servings_label = "  Servings: ";
// 8 spaces: no servings value yet.
inline constexpr std::string_view no_servings = "        ";
// Written when no value was found, or the value found is "0".
inline constexpr std::string_view default_servings = "6";

// title_line := the label and raw_line from title_column + 7 on (the one
// character after "TITLE:" is skipped), where title_column is the column of
// "TITLE:" in upper_line.
void take_title(const LineWork& line, int title_column, Str<80>& title_line);
// The same for "KEYWORDS:" at keywords_column; the text after it is copied
// unchanged.
void take_categories(const LineWork& line, int keywords_column, Str<80>& categories_line);

// find_servings on a line that may hold one of its words.
void search_servings(const LineWork& line, Str<8>& servings, bool& servings_found);

// Looks for a servings value in a body line after "SERVINGS", "MAKES " or
// "SERVES "; once one is found, later lines change nothing. Inline: most
// lines hold the letters of none of the words and need no call.
inline void find_servings(const LineWork& line, Str<8>& servings, bool& servings_found) {
  if (servings_found || !(may_hold<"SERVES ">(line) || may_hold<"MAKES ">(line))) return;
  search_servings(line, servings, servings_found);
}

// At record time: "6" when nothing (or "0", or an empty value) was found,
// then the value is appended to servings_line.
void finish_servings_line(Str<8>& servings, bool servings_found, Str<80>& servings_line);

} // namespace convert
