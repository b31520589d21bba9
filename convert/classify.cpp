#include "convert/classify.h"

#include "convert/recipe.h"
#include "convert/strings.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <array>
#include <string_view>

namespace convert {

namespace {

constexpr ColumnMask column_bit(int column) {
  return ColumnMask{1} << (column - 1);
}

constexpr int class_index(char code) {
  return code - class_blank;
}

// Gives a column of the signature another class code (columns outside the
// signature are left alone).
void set_class(LineWork& line, int column, char code) {
  if (column < 1 || column > line.signature.length()) return;
  const char old = line.signature.at(column);
  if (old != ' ') line.class_columns[class_index(old)] &= ~column_bit(column);
  line.class_columns[class_index(code)] |= column_bit(column);
  line.signature.put(column, code);
}

// Writes a blank into all three strings at one column.
void blank_column(LineWork& line, int column) {
  line.raw_line.put(column, ' ');
  line.upper_line.put(column, ' ');
  set_class(line, column, class_blank);
}

// "2c flour" -> "2 c flour": a blank is inserted before the glued unit.
template <ClassPattern pattern> void separate_glued_unit(LineWork& line) {
  const int p = find_pattern<pattern>(line);
  if (p == 0) return;
  insert(" ", line.raw_line, p + 1);
  insert(" ", line.upper_line, p + 1);
  insert(std::string_view(&class_blank, 1), line.signature, p + 1);
  // The columns from p + 1 on move one to the right; the last one falls off.
  const ColumnMask kept = column_bit(p + 1) - 1;
  for (ColumnMask& columns : line.class_columns)
    columns = ((columns & kept) | ((columns & ~kept) << 1)) & all_columns;
  line.class_columns[class_index(class_blank)] |= column_bit(p + 1);
  line.line_length = static_cast<std::int16_t>(std::min(line.line_length + 1, line_width));
}

// The rows of the range rewrite, in the order they are applied; their
// patterns are found by record_positions.
struct RangeRow {
  std::int16_t LinePatterns::*position;
  bool at_first_digit; // the range must start at the line's first digit
  int offset;          // the dash blanked is at position + offset
  std::int16_t cut;    // range_cut to set, 0 for none
};

// The upper bound of a range is the quantity's last column or its last three.
constexpr std::int16_t last_column = quantity_width;
constexpr std::int16_t last_three_columns = quantity_width - 2;

constexpr RangeRow range_rows[] = {
    {&LinePatterns::pos_132, false, 1, 0},
    {&LinePatterns::pos_131610, true, 1, 0},
    {&LinePatterns::pos_1310, true, 1, last_column},
    {&LinePatterns::pos_103010, true, 2, last_column},
    {&LinePatterns::pos_161310, true, 3, last_column},
    {&LinePatterns::pos_16131610, true, 3, last_three_columns},
    {&LinePatterns::pos_16103010, true, 4, last_column},
    {&LinePatterns::pos_1610301610, true, 4, last_three_columns},
};

template <ClassPattern pattern> std::int16_t find(const LineWork& line) {
  return static_cast<std::int16_t>(find_pattern<pattern>(line));
}

// The class columns of the signature, read 16 columns at a time up to the
// line's end (the signature holds blanks beyond it).
void take_class_columns(LineWork& line) {
  constexpr char codes[] = {class_blank, class_digit, class_point, class_letter,
                            class_dash,  class_slash, class_other};
  std::uint64_t low[8] = {}, high[8] = {}; // columns 1 to 64, 65 to 80
#if defined(__SSE2__)
  for (int at = 0; at < line.line_length; at += 16) {
    const __m128i chunk =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.signature.data + at));
    for (const char code : codes) {
      const auto hits = static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(code)))));
      if (at < 64)
        low[class_index(code)] |= hits << at;
      else
        high[class_index(code)] = hits;
    }
  }
#else
  for (int at = 0; at < line.line_length; ++at) {
    const int index = class_index(line.signature.data[at]);
    if (at < 64)
      low[index] |= std::uint64_t{1} << at;
    else
      high[index] |= std::uint64_t{1} << (at - 64);
  }
#endif
  for (const char code : codes)
    line.class_columns[class_index(code)] =
        ColumnMask{high[class_index(code)]} << 64 | low[class_index(code)];
}

// Calls visit(column) for every column of the set, lowest first.
template <typename Visit> void for_each_column(ColumnMask columns, Visit visit) {
  for (int base = 0; base < line_width; base += 64) {
    auto word = static_cast<std::uint64_t>(columns >> base);
    for (; word != 0; word &= word - 1) visit(base + std::countr_zero(word) + 1);
  }
}

void mark_points(LineWork& line, LinePatterns& patterns) {
  const int p1 = find<"1">(line);
  const int p151 = find<"151">(line);
  // Every point becomes a letter (all points lie within the line).
  ColumnMask& points = line.class_columns[class_index(class_point)];
  for_each_column(points, [&](int column) { line.signature.put(column, class_letter); });
  line.class_columns[class_index(class_letter)] |= points;
  points = 0;
  // The decimal point of the first number counts as a digit.
  if (p151 > 0 && p151 == p1) set_class(line, p151 + 1, class_digit);
  patterns.first_digit = static_cast<std::int16_t>(p1);
}

// Every pattern but the first three holds a digit and a dash.
bool may_hold_range(const LineWork& line) {
  return line.columns_of(class_digit) != 0 && line.columns_of(class_dash) != 0;
}

void record_positions(const LineWork& line, LinePatterns& patterns) {
  patterns.first_word_end = find<"20">(line);
  patterns.first_letter = find<"2">(line);
  patterns.pos_3333333333 = find<"3333333333">(line);
  if (!may_hold_range(line)) return;
  patterns.pos_10302 = find<"10302">(line);
  patterns.pos_132 = find<"132">(line);
  patterns.pos_131610 = find<"131610">(line);
  patterns.pos_1310 = find<"1310">(line);
  patterns.pos_103010 = find<"103010">(line);
  patterns.pos_161310 = find<"161310">(line);
  patterns.pos_16131610 = find<"16131610">(line);
  patterns.pos_16103010 = find<"16103010">(line);
  patterns.pos_1610301610 = find<"1610301610">(line);
  patterns.pos_1030101610 = find<"1030101610">(line);
}

void split_ranges(LineWork& line, LinePatterns& patterns) {
  for (const RangeRow& row : range_rows) {
    std::int16_t& p = patterns.*row.position;
    if (p == 0 || p >= patterns.first_letter) continue;
    if (row.at_first_digit && p != patterns.first_digit) {
      if (row.position == &LinePatterns::pos_131610) p = 0;
      continue;
    }
    blank_column(line, p + row.offset);
    if (row.cut != 0) patterns.range_cut = row.cut;
  }
}

// "---------- SAUCE ----------" -> "*SAUCE*". The signature and the recorded
// positions keep the columns of the line before the rewrite.
void mark_separator(LineWork& line, const LinePatterns& patterns) {
  const int p = patterns.pos_3333333333;
  if (p == 0) return;
  const ColumnMask from_p = ~(column_bit(p) - 1);
  for_each_column(line.class_columns[class_index(class_dash)] & from_p,
                  [&](int column) { blank_column(line, column); });
  for (Str<80>* text : {&line.raw_line, &line.upper_line}) {
    Str<80> starred("*");
    starred += trim_blanks(*text);
    starred += '*';
    *text = starred;
  }
  line.line_length = static_cast<std::int16_t>(line.raw_line.length());
}

} // namespace

char class_of(char c) {
  switch (c) {
  case ' ': return class_blank;
  case '*':
  case '+':
  case '(': return class_letter;
  case '-':
  case '%':
  case '~':
  case '=':
  case '!': return class_dash;
  case '.': return class_point;
  case '/': return class_slash;
  default: break;
  }
  if (c >= '0' && c <= '9') return class_digit;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return class_letter;
  return class_other;
}

namespace {

// What f gives for every code, so that a line is read by lookup.
template <typename F> auto table_of_codes(F f) {
  std::array<decltype(f(char{})), 256> table{};
  for (int code = 0; code < 256; ++code) table[code] = f(static_cast<char>(code));
  return table;
}

// For every code, so that one lookup per byte serves the walk over a line:
// the marker character its upper case is, if any (bits 0 to 28), its upper
// case (bits 32 to 39) and its class code (bits 40 to 47).
constexpr std::uint64_t marker_bits = (std::uint64_t{1} << 29) - 1;
constexpr int upper_shift = 32;
constexpr int class_shift = 40;
const auto walk_table = table_of_codes([](char c) {
  const char upper = upcase_char(c);
  return marker_chars(std::string_view(&upper, 1)) |
         std::uint64_t{static_cast<std::uint8_t>(upper)} << upper_shift |
         std::uint64_t{static_cast<std::uint8_t>(class_of(c))} << class_shift;
});

} // namespace

const Str<80>& blank_signature() {
  static const Str<80> blanks = repeated<80>(' ', line_width);
  return blanks;
}

void take_line(LineWork& line) {
  if (line.raw_line == blank_signature()) line.raw_line = ""; // 80 blanks
  const int length = line.raw_line.length();
  line.line_length = static_cast<std::int16_t>(length);
  line.upper_line = blank_signature();
  line.signature = blank_signature();
  std::uint64_t codes = marker_chars(" ");
  for (int i = 0; i < length; ++i) {
    const std::uint64_t code = walk_table[static_cast<std::uint8_t>(line.raw_line.data[i])];
    line.upper_line.data[i] = static_cast<char>(code >> upper_shift);
    line.signature.data[i] = static_cast<char>(code >> class_shift);
    codes |= code;
  }
  line.upper_chars = codes & marker_bits;
  take_class_columns(line);
}

void normalise_line(LineWork& line, LinePatterns& patterns) {
  patterns = LinePatterns{};
  separate_glued_unit<"120">(line);
  separate_glued_unit<"1220">(line);
  mark_points(line, patterns);
  record_positions(line, patterns);
  if (may_hold_range(line)) split_ranges(line, patterns);
  mark_separator(line, patterns);
  patterns.space_before_letter = find<"02">(line);
}

void apply_dash_fix(LineWork& line, const LinePatterns& patterns) {
  const int p = patterns.pos_10302;
  if (p > 0 && p >= patterns.first_digit && p < patterns.first_letter)
    line.raw_line.put(p + 2, ' ');
}

bool is_ingredient_line(const LinePatterns& patterns, bool ingredients_closed) {
  return patterns.first_digit > 0 && !ingredients_closed &&
         patterns.first_digit < patterns.first_letter &&
         patterns.space_before_letter + 1 == patterns.first_letter;
}

} // namespace convert
