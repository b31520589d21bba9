// A strict reading of Meal-Master files, written from the format's rules: a
// file is records, each a header line, an empty line, the title, categories
// and servings lines, an empty line, ingredient lines (an amount right-aligned
// in columns 1 to 7, a unit code in columns 9 and 10, the text from column
// 12), continuation lines and heading lines, then directions up to the end
// line. What breaks a rule is a fault, with the line it is on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace strict_reading {

struct Ingredient {
  std::string amount, unit, text; // the text with its continuations
  std::string group;              // the heading it stands under, or ""
};

struct Record {
  std::string title, categories, servings;
  std::vector<Ingredient> ingredients;
  std::vector<std::string> directions;
};

struct Reading {
  std::vector<Record> records;
  std::vector<std::string> faults; // "line N: what is wrong"
};

// Reads a file of CR LF lines (bytes of code page 437) whose records end with
// end_line.
Reading read(std::string_view file, std::string_view end_line);

// Whether a line starts as an ingredient line does to an importer that finds
// ingredients by their first words (a number and a unit word, or "a"/"an" and
// a unit word): a direction line within a paragraph must not.
bool starts_like_ingredient(std::string_view line);

} // namespace strict_reading
