#include "convert/double_column.h"

#include "convert/strings.h"

#include <algorithm>

namespace convert {

namespace {
constexpr CharSet word_delimiters{" "};
constexpr int shortest_gap = 2, longest_gap = 10;

// The first column of the set in the signature's tail from column start on,
// counted from 1 at start; 0 when there is none.
int pos_in_tail(ColumnMask columns, int start) {
  columns &= ~((ColumnMask{1} << (start - 1)) - 1);
  return columns == 0 ? 0 : lowest_column(columns) - start + 1;
}
} // namespace

void detect_split_column(const LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe) {
  recipe.unit_column = patterns.first_letter;
  const std::string_view name =
      nth_word(1, copy(line.raw_line, patterns.first_word_end + 2, 255), word_delimiters);
  // An empty name (the line ends in its measure word and a blank) is at
  // column 0: the tail is then the whole signature.
  const int name_column = pos(name, line.raw_line);
  recipe.name_column = static_cast<std::int16_t>(name_column);

  // The first occurrence of the longest run of 2 to 10 blanks after the name.
  int tail_start = std::max(name_column, 1);
  const ColumnMask blanks = line.columns_of(class_blank);
  ColumnMask gap_starts = blanks; // of runs of at least `run` blanks
  int split = 0;
  for (int run = shortest_gap; run <= longest_gap; ++run) {
    gap_starts &= blanks >> (run - 1);
    const int gap = pos_in_tail(gap_starts, tail_start);
    if (gap == 0) break; // no longer run either
    split = name_column - 1 + gap;
  }

  // The second column starts at its quantity, its first word or an other
  // character, whichever comes first after the gap.
  if (split > 0) tail_start = split;
  const int base = split;
  const int digit = pos_in_tail(line.columns_of(class_digit), tail_start);
  const int letter = pos_in_tail(line.columns_of(class_letter), tail_start);
  const int other = pos_in_tail(line.columns_of(class_other), tail_start);
  if (digit > 0 && digit < letter) split += digit - 1;
  if (letter > 0 && digit == 0) split += letter - 1;
  if (other > 0 && base + other - 1 < split) split = base + other - 1;
  recipe.split_column = static_cast<std::int16_t>(split);
}

void write_two_column_recipe(platform::TextFile& file, std::int16_t split_column,
                             const BlockLines& block) {
  platform::write(file, two_column_heading);
  platform::write_line(file, Decimal(split_column).view());
  for (int i = 1; i < block.count(); ++i) platform::write_line(file, block.lines[i]);
}

} // namespace convert
