#include "convert/classify.h"

#include "convert/recipe.h"
#include "convert/strings.h"

#include <algorithm>
#include <cassert>
#include <string_view>

namespace convert {

namespace {

constexpr ColumnMask column_bit(int column) {
  return ColumnMask{1} << (column - 1);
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

// Inserts a blank into all three strings before the column. Out of line, as
// few lines need it: the common one sets up no frame for it.
[[gnu::noinline]] void insert_blank(LineWork& line, int column) {
  insert(" ", line.raw_line, column);
  insert(" ", line.upper_line, column);
  insert(std::string_view(&class_blank, 1), line.signature, column);
  // The columns from there on move one to the right; the last one falls off.
  const ColumnMask kept = column_bit(column) - 1;
  for (ColumnMask& columns : line.class_columns)
    columns = ((columns & kept) | ((columns & ~kept) << 1)) & all_columns;
  line.class_columns[class_index(class_blank)] |= column_bit(column);
  line.line_length = static_cast<std::int16_t>(std::min(line.line_length + 1, line_width));
}

// "2c flour" -> "2 c flour": a blank is inserted before the glued unit.
template <ClassPattern pattern, typename Word> void separate_glued_unit(LineWork& line) {
  if (const int p = find_pattern<pattern, Word>(line); p > 0) insert_blank(line, p + 1);
}

// Every pattern of a digit and a dash that the line's rules look for: the
// eight of the range rewrite, in the order they are applied, then the two
// that ingredient lines read (a dash between a number and its unit, and the
// lead of "1 - 1 1/2").
struct DashPattern {
  std::string_view codes;
  std::int16_t LinePatterns::*position;
  bool range;          // a row of the range rewrite; the rest applies to those
  bool at_first_digit; // the range must start at the line's first digit
  int offset;          // the dash blanked is at position + offset
  std::int16_t cut;    // range_cut to set, 0 for none
};

// The upper bound of a range is the quantity's last column or its last three.
constexpr std::int16_t last_column = quantity_width;
constexpr std::int16_t last_three_columns = quantity_width - 2;

constexpr DashPattern dash_patterns[] = {
    {"132", &LinePatterns::pos_132, true, false, 1, 0},
    {"131610", &LinePatterns::pos_131610, true, true, 1, 0},
    {"1310", &LinePatterns::pos_1310, true, true, 1, last_column},
    {"103010", &LinePatterns::pos_103010, true, true, 2, last_column},
    {"161310", &LinePatterns::pos_161310, true, true, 3, last_column},
    {"16131610", &LinePatterns::pos_16131610, true, true, 3, last_three_columns},
    {"16103010", &LinePatterns::pos_16103010, true, true, 4, last_column},
    {"1610301610", &LinePatterns::pos_1610301610, true, true, 4, last_three_columns},
    {"10302", &LinePatterns::pos_10302, false, false, 0, 0},
    {"1030101610", &LinePatterns::pos_1030101610, false, false, 0, 0},
};

template <ClassPattern pattern, typename Word> std::int16_t find(const LineWork& line) {
  return static_cast<std::int16_t>(find_pattern<pattern, Word>(line));
}

// Calls visit(column) for every column of the set, lowest first.
template <typename Visit> void for_each_column(ColumnMask columns, Visit visit) {
  for (int base = 0; base < line_width; base += 64) {
    auto word = static_cast<std::uint64_t>(columns >> base);
    for (; word != 0; word &= word - 1) visit(base + std::countr_zero(word) + 1);
  }
}

// Every point becomes a letter (all points lie within the line). Out of line
// like the other rewrites, so that normalise_line keeps a small frame.
[[gnu::noinline]] void points_to_letters(LineWork& line) {
  ColumnMask& points = line.class_columns[class_index(class_point)];
  for_each_column(points, [&](int column) { line.signature.put(column, class_letter); });
  line.class_columns[class_index(class_letter)] |= points;
  points = 0;
}

template <typename Word> void mark_points(LineWork& line, LinePatterns& patterns) {
  const int p1 = find<"1", Word>(line);
  const int p151 = find<"151", Word>(line);
  if (line.columns_of(class_point) != 0) points_to_letters(line);
  // The decimal point of the first number counts as a digit.
  if (p151 > 0 && p151 == p1) set_class(line, p151 + 1, class_digit);
  patterns.first_digit = static_cast<std::int16_t>(p1);
}

// Every pattern of take_ranges holds a digit and a dash.
bool may_hold_range(const LineWork& line) {
  return line.columns_of(class_digit) != 0 && line.columns_of(class_dash) != 0;
}

template <typename Word> void record_positions(const LineWork& line, LinePatterns& patterns) {
  patterns.first_word_end = find<"20", Word>(line);
  patterns.first_letter = find<"2", Word>(line);
  patterns.pos_3333333333 = find<"3333333333", Word>(line);
}

void split_ranges(LineWork& line, LinePatterns& patterns) {
#pragma GCC unroll 10
  for (const DashPattern& row : dash_patterns) {
    if (!row.range) continue;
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

// The positions of the patterns that hold a digit and a dash, and the range
// rewrite. Out of line, as most lines have no such pair.
template <typename Word>
[[gnu::noinline]] void take_ranges(LineWork& line, LinePatterns& patterns) {
#pragma GCC unroll 10
  for (const DashPattern& pattern : dash_patterns)
    patterns.*pattern.position = static_cast<std::int16_t>(find_codes<Word>(line, pattern.codes));
  split_ranges(line, patterns);
}

// "---------- SAUCE ----------" -> "*SAUCE*", at the separator run p. The
// signature and the recorded positions keep the columns of the line before
// the rewrite.
void mark_separator(LineWork& line, int p) {
  ColumnMask& dashes = line.class_columns[class_index(class_dash)];
  const ColumnMask blanked = dashes & ~(column_bit(p) - 1);
  for_each_column(blanked, [&](int column) {
    line.raw_line.put(column, ' ');
    line.upper_line.put(column, ' ');
    line.signature.put(column, class_blank);
  });
  dashes &= ~blanked;
  line.class_columns[class_index(class_blank)] |= blanked;
  for (Str<80>* text : {&line.raw_line, &line.upper_line}) {
    Str<80> starred("*");
    starred += trim_blanks(*text);
    starred += '*';
    *text = starred;
  }
  line.line_length = static_cast<std::int16_t>(line.raw_line.length());
}

} // namespace

const Str<80>& blank_signature() {
  static const Str<80> blanks = repeated<80>(' ', line_width);
  return blanks;
}

namespace {

// normalise_line with the patterns found in class columns read as Word.
template <typename Word> void normalise_in(LineWork& line, LinePatterns& patterns) {
  patterns = LinePatterns{};
  separate_glued_unit<"120", Word>(line);
  separate_glued_unit<"1220", Word>(line);
  mark_points<Word>(line, patterns);
  record_positions<Word>(line, patterns);
  if (may_hold_range(line)) take_ranges<Word>(line, patterns);
  if (patterns.pos_3333333333 != 0) mark_separator(line, patterns.pos_3333333333);
  patterns.space_before_letter = find<"02", Word>(line);
}

} // namespace

void normalise_line(LineWork& line, LinePatterns& patterns) {
  // The two glued units add a column each at most: a line of 62 columns
  // stays within the 64 of a word.
  if (line.line_length <= 62)
    normalise_in<std::uint64_t>(line, patterns);
  else
    normalise_in<ColumnMask>(line, patterns);
  check_agreement(line, LineStep::normalised, &patterns);
}

// Flattened, so that normalise_in<ColumnMask> keeps normalise_line as its
// only caller and is compiled as it would be without this.
[[gnu::flatten]] void normalise_line_in_80_columns(LineWork& line, LinePatterns& patterns) {
  normalise_in<ColumnMask>(line, patterns);
}

void apply_dash_fix(LineWork& line, const LinePatterns& patterns) {
  const int p = patterns.pos_10302;
  if (p > 0 && p >= patterns.first_digit && p < patterns.first_letter)
    line.raw_line.put(p + 2, ' ');
  check_agreement(line, LineStep::dash_fixed, &patterns);
}

#ifndef NDEBUG
void check_agreement(const LineWork& line, LineStep step, const LinePatterns* patterns) {
  const int length = line.raw_line.length();
  assert(line.line_length == length);
  assert(line.signature.length() == line_width);
  // The class columns are exactly the signature's.
  for (int code = 0; code < 8; ++code) {
    ColumnMask columns = 0;
    for (int column = 1; column <= line_width; ++column)
      if (line.signature.at(column) == class_blank + code) columns |= column_bit(column);
    assert(line.class_columns[code] == columns);
  }
  const bool separator = patterns != nullptr && patterns->pos_3333333333 != 0;
  const bool dash_fixed = step == LineStep::dash_fixed;
  for (int column = 1; column <= line_width; ++column) {
    const bool in_line = column <= length;
    const char raw = in_line ? line.raw_line.at(column) : ' ';
    // A fixed dash is a blank of raw_line only.
    const bool fixed_dash = dash_fixed && raw == ' ' && line.upper_line.at(column) == '-';
    if (column <= line.upper_line.length())
      assert(line.upper_line.at(column) == upcase_char(raw) || fixed_dash);
    if (separator) continue; // its signature is that of the line before the rewrite
    const char code = line.signature.at(column);
    if (!in_line)
      assert(code == ' ');
    else if (step == LineStep::taken)
      assert(code == class_of(raw));
    else
      assert(code == class_of(raw) ||
             (raw == '.' && (code == class_letter || code == class_digit)) ||
             (fixed_dash && code == class_dash));
  }
  if (step == LineStep::taken) {
    assert(line.upper_line.length() == line_width);
    assert(line.upper_chars == marker_chars(line.upper_line.view().substr(0, length)));
  } else {
    assert((line.upper_chars & marker_chars(line.upper_line.view().substr(0, length))) ==
           marker_chars(line.upper_line.view().substr(0, length)));
  }
}
#endif

} // namespace convert
