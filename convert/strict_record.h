// The record written for importers that read Meal-Master field by field
// (--strict). The parse is the same as for the usual record; only the way the
// finished record is written differs, and every line it writes is one the
// format defines:
// - an amount is a number the format allows, or blank; what else the
//   quantity held starts the text, a range's upper bound as "To 4 c";
// - a unit is one of the format's codes, or blank; another code starts the
//   text;
// - a sub-heading of the ingredient list is a heading line "------NAME------";
// - no line holds a control byte (tabs are expanded) or ends with a blank,
//   but for an empty "Categories: " or "Title: ";
// - the servings are a whole number;
// - no direction line within a paragraph starts like an ingredient line of
//   an importer that finds ingredients by their first words.
#pragma once

#include "convert/recipe.h"
#include "platform/text_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

// Writes the finished record (after finish_servings_line): header_line is
// its first line, with the recipe number, and end_line its last.
void write_strict_record(platform::TextFile& file, const RecipeBuffer& recipe,
                         std::string_view header_line, std::string_view end_line);

// The parts of the record, for the tests.
namespace strict {

// The line with every control byte made a blank, tabs expanded to the next
// stop of every 8 columns (the line's first character in first_column), and
// without blanks at its end.
std::string clean_line(std::string_view line, int first_column = 1);

// A quantity (trimmed) cut after the longest number at its start that the
// format allows as an amount (whole, decimal, "a/b" or "i a/b") and that a
// blank, a dash or the end follows; number is empty when none does.
struct Amount {
  std::string_view number, rest; // rest trimmed
};
Amount split_amount(std::string_view quantity);

// One of the format's unit codes ("c", "lb", "T", ...), case and all.
bool is_unit_code(std::string_view code);

// The name of a sub-heading: a text that ends with a colon, is framed by "*",
// "=" or a run of "-", or is an "INGREDIENTS" heading; nothing otherwise.
std::optional<std::string> sub_heading_name(std::string_view text);

// The whole number of a servings value, which starts with a digit: "20" of
// "20)", 1 of "3/4"; the default servings for none.
std::string whole_servings(std::string_view value);

// Whether a line starts as an ingredient line to an importer that takes a
// line for one by its first words: a number followed by a word of one or two
// letters or a unit word, or "a" or "an" followed by a unit word.
bool starts_like_ingredient(std::string_view line);

// The ingredient lines and the direction lines of the record, as written.
std::vector<std::string> ingredient_lines(const RecipeBuffer& recipe);
std::vector<std::string> direction_lines(const RecipeBuffer& recipe);

} // namespace strict

} // namespace convert
