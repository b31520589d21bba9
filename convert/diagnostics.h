// Reports about recipes that cannot be converted cleanly: two console lines
// each, and a line in "ERRORS.TXT", which is created on the first report of a
// run. The two truncation reports also cut an over-long list back to its
// limit, once per recipe.
#pragma once

#include "convert/convert.h"
#include "convert/recipe.h"
#include "convert/short_strings.h"

#include <cstdint>
#include <string_view>

namespace convert {

// Reports go to the log bound by the innermost live BoundLog: the converter
// binds the run's log for the length of a conversion.
struct BoundLog {
  explicit BoundLog(CreatedOnUse& log);
  ~BoundLog();
  BoundLog(const BoundLog&) = delete;
  BoundLog& operator=(const BoundLog&) = delete;

private:
  CreatedOnUse* outer_;
};

// The line that replaces the truncated item: 13 spaces and "***Truncating***".
inline constexpr std::string_view truncation_marker = "             ***Truncating***";

// title_line is the recipe's "     Title: ..." header line; recipe_number
// already counts the current recipe.
void report_no_ingredients(std::string_view title_line, std::int32_t recipe_number);
void report_long_quantity(std::string_view title_line, std::int32_t recipe_number);

// item_number is the new count that is one too many; recipe_number does not
// count the current recipe yet, so the log shows recipe_number + 1. Unless a
// truncation was already reported for the recipe, reports it, sets item_count
// to item_number - 1, line to truncation_marker and line_length to its
// length, and marks the recipe as reported; otherwise changes nothing.
void report_too_many_ingredients(RecipeBuffer& recipe, std::int32_t recipe_number,
                                 std::int16_t item_number, std::int16_t& item_count,
                                 std::int16_t& line_length, Str<80>& line);
void report_too_many_direction_lines(RecipeBuffer& recipe, std::int32_t recipe_number,
                                     std::int16_t item_number, std::int16_t& item_count,
                                     std::int16_t& line_length, Str<80>& line);

} // namespace convert
