/*
 * Reduces a line of text to a string of class digits, one per column, so that finding a quantity,
 * a unit or a range becomes a search for a short digit pattern. classify_line fills that
 * signature; normalise_line needs it filled, edits text and signature together and records the
 * columns it finds. apply_dash_fix and is_ingredient_line decide from those recorded columns, so
 * they hold only for the line last normalised.
 */
#include "tests/plain/classify.h"

#include "tests/plain/strings.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace plain {

namespace {

// Writes a blank into all three strings at one column.
void blank_column(LineWork& line, int column) {
  line.raw_line.put(column, ' ');
  line.upper_line.put(column, ' ');
  line.signature.put(column, class_blank);
}

// "2c flour" -> "2 c flour": a blank is inserted before the glued unit.
void separate_glued_unit(LineWork& line, std::string_view pattern) {
  // Only the first match is split. The signature of "2c flour" starts "1202", so p is 1 and the
  // blank goes in at column 2 of all three strings, which keeps them aligned.
  const int p = pos(pattern, line.signature);
  if (p == 0) return;
  insert(" ", line.raw_line, p + 1);
  insert(" ", line.upper_line, p + 1);
  insert(std::string_view(&class_blank, 1), line.signature, p + 1);
  line.line_length = static_cast<std::int16_t>(std::min(line.line_length + 1, line_width));
}

// The rows of the range rewrite, in the order they are applied.
struct RangeRow {
  std::string_view pattern;
  std::int16_t LinePatterns::*position;
  bool at_first_digit; // the range must start at the line's first digit
  int offset;          // the dash blanked is at position + offset
  std::int16_t cut;    // range_cut to set, 0 for none
};

// The rows 132 and 131610 set no cut because "2-lb" and "1-1/2" are not ranges: they become "2 lb"
// and the mixed number "1 1/2".
constexpr RangeRow range_rows[] = {
    {"132", &LinePatterns::pos_132, false, 1, 0},
    {"131610", &LinePatterns::pos_131610, true, 1, 0},
    {"1310", &LinePatterns::pos_1310, true, 1, 7},
    {"103010", &LinePatterns::pos_103010, true, 2, 7},
    {"161310", &LinePatterns::pos_161310, true, 3, 7},
    {"16131610", &LinePatterns::pos_16131610, true, 3, 5},
    {"16103010", &LinePatterns::pos_16103010, true, 4, 7},
    {"1610301610", &LinePatterns::pos_1610301610, true, 4, 5},
};

std::int16_t find(std::string_view pattern, const Str<80>& signature) {
  return static_cast<std::int16_t>(pos(pattern, signature));
}

// The positions are taken before any point changes, since "5" and "151" vanish once points are
// letters. "1.5 c" goes from 15102 to 12102, then to 11102 because its "151" starts at the first
// digit.
void mark_points(LineWork& line, LinePatterns& patterns) {
  const int p1 = pos("1", line.signature);
  const int p5 = pos("5", line.signature);
  const int p151 = pos("151", line.signature);
  if (p5 > 0)
    for (int i = p5; i <= line.line_length; ++i)
      if (line.signature.at(i) == class_point) line.signature.put(i, class_letter);
  // The decimal point of the first number counts as a digit.
  if (p151 > 0 && p151 == p1) line.signature.put(p151 + 1, class_digit);
  patterns.first_digit = static_cast<std::int16_t>(p1);
}

void record_positions(const LineWork& line, LinePatterns& patterns) {
  patterns.first_word_end = find("20", line.signature);
  patterns.first_letter = find("2", line.signature);
  patterns.pos_10302 = find("10302", line.signature);
  for (const RangeRow& row : range_rows) patterns.*row.position = find(row.pattern, line.signature);
  patterns.pos_1030101610 = find("1030101610", line.signature);
  patterns.pos_3333333333 = find("3333333333", line.signature);
}

void split_ranges(LineWork& line, LinePatterns& patterns) {
  for (const RangeRow& row : range_rows) {
    std::int16_t& p = patterns.*row.position;
    // On a line without letters first_letter is 0, so no row passes this test and the dashes stay.
    if (p == 0 || p >= patterns.first_letter) continue;
    if (row.at_first_digit && p != patterns.first_digit) {
      if (row.position == &LinePatterns::pos_131610) p = 0;
      continue;
    }
    blank_column(line, p + row.offset);
    // "2-3 c" gives the quantity "2 3"; right-aligned in seven columns, its 3 stands in column 7.
    // "1/2-3/4" fills all seven, so its upper bound starts at 5.
    if (row.cut != 0) patterns.range_cut = row.cut;
  }
}

// "---------- SAUCE ----------" -> "*SAUCE*". The signature and the recorded
// positions keep the columns of the line before the rewrite.
void mark_separator(LineWork& line, const LinePatterns& patterns) {
  const int p = patterns.pos_3333333333;
  if (p == 0) return;
  for (int i = p; i <= line.line_length; ++i)
    if (line.signature.at(i) == class_dash) blank_column(line, i);
  for (Str<80>* text : {&line.raw_line, &line.upper_line}) {
    Str<80> starred("*");
    starred += trim_blanks(*text).view();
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

// class_of of every code, so that a line is classified by lookup.
const std::array<char, 256> class_table = [] {
  std::array<char, 256> table{};
  for (int code = 0; code < 256; ++code) table[code] = class_of(static_cast<char>(code));
  return table;
}();

} // namespace

Str<80> blank_signature() {
  return repeated<80>(' ', line_width);
}

void classify_line(LineWork& line) {
  line.signature = blank_signature();
  const int length = std::min<int>(line.line_length, line.raw_line.length());
  for (int i = 0; i < length; ++i)
    line.signature.data[i] = class_table[static_cast<std::uint8_t>(line.raw_line.data[i])];
}

void normalise_line(LineWork& line, LinePatterns& patterns) {
  patterns = LinePatterns{};
  // Glued units are split before mark_points turns points into letters. "2. Mix" is 150222 here
  // and matches nothing; with its point already a letter it would read 120222, be split like "2c "
  // and pass for an ingredient line.
  separate_glued_unit(line, "120");
  separate_glued_unit(line, "1220");
  mark_points(line, patterns);
  record_positions(line, patterns);
  split_ranges(line, patterns);
  mark_separator(line, patterns);
  // Searched last because split_ranges can create the pattern: "2-lb" is 1322 at first and 1022
  // once its dash is blank.
  patterns.space_before_letter = find("02", line.signature);
}

// parse_ingredient_line copies the quantity up to the blank before the first letter, so for "2 -
// lb" it would otherwise take "2 -".
void apply_dash_fix(LineWork& line, const LinePatterns& patterns) {
  const int p = patterns.pos_10302;
  if (p > 0 && p >= patterns.first_digit && p < patterns.first_letter)
    line.raw_line.put(p + 2, ' ');
}

// "2 c flour" passes: its digit is in column 1, the blank in 2 and the letter in 3. A line without
// letters has first_letter 0 and fails.
bool is_ingredient_line(const LinePatterns& patterns, bool ingredients_closed) {
  return patterns.first_digit > 0 && !ingredients_closed &&
         patterns.first_digit < patterns.first_letter &&
         patterns.space_before_letter + 1 == patterns.first_letter;
}

} // namespace plain
