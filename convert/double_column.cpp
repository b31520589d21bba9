#include "convert/double_column.h"

#include "convert/strings.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace convert {

namespace {
constexpr CharSet word_delimiters{" "};
constexpr int shortest_gap = 2, longest_gap = 10;

// The first column of the set in the signature's tail from column start on,
// counted from 1 at start; 0 when there is none.
template <typename Word> int pos_in_tail(Word columns, int start) {
  columns &= ~((Word{1} << (start - 1)) - 1);
  return columns == 0 ? 0 : lowest_column(columns) - start + 1;
}

// The split column from the name's column on, in class columns read as Word.
template <typename Word> int split_after(const LineWork& line, int name_column) {
  const auto columns_of = [&](char class_code) {
    return static_cast<Word>(line.columns_of(class_code));
  };
  // The first occurrence of the longest run of 2 to 10 blanks after the name.
  int tail_start = std::max(name_column, 1);
  const Word blanks = columns_of(class_blank);
  Word gap_starts = blanks; // of runs of at least `run` blanks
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
  const int digit = pos_in_tail(columns_of(class_digit), tail_start);
  const int letter = pos_in_tail(columns_of(class_letter), tail_start);
  const int other = pos_in_tail(columns_of(class_other), tail_start);
  if (digit > 0 && digit < letter) split += digit - 1;
  if (letter > 0 && digit == 0) split += letter - 1;
  if (other > 0 && base + other - 1 < split) split = base + other - 1;
  return split;
}

// The first blank-delimited word of raw_line from the index on, from the
// signature's blank columns (raw_line's from the first letter on) of a line
// of up to 63 columns.
std::string_view word_from(const LineWork& line, int from) {
  const auto below = [](int index) { return (std::uint64_t{1} << index) - 1; };
  const int length = line.line_length;
  const auto blanks = static_cast<std::uint64_t>(line.columns_of(class_blank));
  const std::uint64_t starts = ~blanks & below(length) & ~below(std::min(from, length));
  if (starts == 0) return {};
  const int start = std::countr_zero(starts);
  const int end = std::countr_zero((blanks | ~below(length)) & ~below(start));
  return {line.raw_line.data + start, static_cast<std::size_t>(end - start)};
}
} // namespace

void detect_split_column(const LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe) {
  recipe.unit_column = patterns.first_letter;
  // The class columns of a line of up to 63 columns fit in 64 bits (not
  // those of a separator line, which keep the columns it had before).
  const bool in_64_bits = line.line_length <= 63 && patterns.pos_3333333333 == 0;
  const int name_from = patterns.first_word_end + 1; // the index after the measure word's blank
  const std::string_view name =
      in_64_bits ? word_from(line, name_from)
                 : nth_word(1, copy(line.raw_line, name_from + 1, 255), word_delimiters);
  // An empty name (the line ends in its measure word and a blank) is at
  // column 0: the tail is then the whole signature.
  const int name_column = pos(name, line.raw_line);
  recipe.name_column = static_cast<std::int16_t>(name_column);
  recipe.split_column =
      static_cast<std::int16_t>(in_64_bits ? split_after<std::uint64_t>(line, name_column)
                                           : split_after<ColumnMask>(line, name_column));
}

void write_two_column_recipe(platform::TextFile& file, std::int16_t split_column,
                             const BlockLines& block) {
  platform::write(file, two_column_heading);
  platform::write_line(file, Decimal(split_column).view());
  for (int i = 1; i < block.count(); ++i) platform::write_line(file, block.lines[i]);
}

} // namespace convert
