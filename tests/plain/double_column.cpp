#include "tests/plain/double_column.h"

#include "tests/plain/strings.h"

#include <string>

namespace plain {

namespace {
constexpr CharSet word_delimiters{" "};
constexpr std::string_view longest_gap = "0000000000";
} // namespace

void detect_split_column(const LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe) {
  recipe.unit_column = patterns.first_letter;
  const Str<255> name =
      nth_word(1, copy(line.raw_line, patterns.first_word_end + 2, 255), word_delimiters);
  // An empty name (the line ends in its measure word and a blank) is at
  // column 0: the tail is then the whole signature.
  const int name_column = pos(name, line.raw_line);
  recipe.name_column = static_cast<std::int16_t>(name_column);

  // The first occurrence of the longest run of 2 to 10 blanks after the name.
  std::string_view tail = copy(line.signature, name_column, 255);
  int split = 0;
  for (int run = 2; run <= 10; ++run)
    if (const int gap = pos(longest_gap.substr(0, run), tail); gap > 0)
      split = name_column - 1 + gap;

  // The second column starts at its quantity, its first word or an other
  // character, whichever comes first after the gap.
  if (split > 0) tail = copy(line.signature, split, 255);
  const int base = split;
  const int digit = pos("1", tail);
  const int letter = pos("2", tail);
  const int other = pos("7", tail);
  if (digit > 0 && digit < letter) split += digit - 1;
  if (letter > 0 && digit == 0) split += letter - 1;
  if (other > 0 && base + other - 1 < split) split = base + other - 1;
  recipe.split_column = static_cast<std::int16_t>(split);
}

void write_two_column_recipe(platform::TextFile& file, std::int16_t split_column,
                             const BlockLines& block) {
  platform::write_line(file, std::string(two_column_heading) + std::to_string(split_column));
  for (int i = 1; i < block.count; ++i) platform::write_line(file, block.lines[i]);
}

} // namespace plain
