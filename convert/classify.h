// Line classification: every body line gets a signature of one class code per
// column, searched for short digit patterns whose positions serve as column
// numbers into the line. normalise_line rewrites glued units, points, range
// dashes and separator lines, and records the positions later steps read.
#pragma once

#include "convert/short_strings.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

namespace convert {

// Class codes of the signature (digit characters).
inline constexpr char class_blank = '0';
inline constexpr char class_digit = '1';
inline constexpr char class_letter = '2'; // A-Z, a-z, '*', '+', '('
inline constexpr char class_dash = '3';   // '-', '%', '~', '=', '!'
inline constexpr char class_point = '5';  // '.'
inline constexpr char class_slash = '6';  // '/'
inline constexpr char class_other = '7';  // everything else, codes 128 up included

inline constexpr int line_width = 80;

// The index of a class code's columns in LineWork::class_columns.
constexpr int class_index(char code) {
  return code - class_blank;
}

// The class code of one character.
constexpr char class_of(char c) {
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

// A set of columns 1 to 80 of a line: bit c - 1 stands for column c.
__extension__ typedef unsigned __int128 ColumnMask;
inline constexpr ColumnMask all_columns = (ColumnMask{1} << line_width) - 1;

// The working copies of the current body line, column-aligned:
// - raw_line: the line's text; line_length is always its length;
// - upper_line: its upper case, padded with blanks to 80 columns;
// - signature: a class code for each column of raw_line, blanks beyond;
// - class_columns: the columns of each class code in the signature, always
//   exactly the signature's;
// - upper_chars: the marker characters that upper_line holds (or held: a
//   rewrite may drop one, never add one).
// take_line makes them all agree. The rewrites of normalise_line keep them
// agreeing (a glued unit's blank and a range's blanked dash go into all
// three strings and the class columns), with two exceptions: the points of
// the signature become letters (the first number's decimal point a digit),
// and a separator line's raw_line and upper_line are rewritten to "*TEXT*"
// while its signature and class columns keep the line as it was. Last,
// apply_dash_fix blanks a dash in raw_line only: upper_line and the
// signature keep the dash. So whatever reads the blanks of raw_line (an
// ingredient's text, the double-column name) reads raw_line itself.
// check_agreement asserts this in builds with assertions (the sanitizer
// build).
struct LineWork {
  Str<80> raw_line;   // as read, at most 80 characters
  Str<80> upper_line; // upper case, padded with spaces to 80 columns
  Str<80> signature;  // class codes; spaces beyond the line's end
  std::int16_t line_length = 0;
  // The columns of the signature that hold each class code, indexed by the
  // code's digit; they follow every change of the signature.
  ColumnMask class_columns[8] = {};
  // Which of the marker characters (see marker_chars) upper_line holds: a
  // search for a word needs all of its own.
  std::uint16_t upper_chars = 0;

  ColumnMask columns_of(char class_code) const { return class_columns[class_index(class_code)]; }

  // upper_line as far as a search for a word or a marker can reach: the line
  // and the one blank after it.
  std::string_view upper_text() const {
    return upper_line.view().substr(0, static_cast<std::size_t>(line_length) + 1);
  }
};

// The characters of markers and headings that tell lines apart, one bit of
// upper_chars each. Their other letters (B, L, W, Y) are left out, so that
// the set fits in 16 bits, and the blank is in every line.
inline constexpr std::string_view marker_set = "-:ACDEGIKMNORSTV";

// The set of marker characters in a text.
constexpr std::uint16_t marker_chars(std::string_view text) {
  std::uint16_t chars = 0;
  for (const char c : text)
    if (const auto at = marker_set.find(c); at != std::string_view::npos)
      chars |= static_cast<std::uint16_t>(1U << at);
  return chars;
}

// An upper-case word or marker, as a template argument: find_upper<"-END">.
template <std::size_t N> struct UpperWord {
  char text[N - 1];
  std::uint16_t chars;
  consteval UpperWord(const char (&word)[N]) : text{}, chars(marker_chars({word, N - 1})) {
    for (std::size_t i = 0; i + 1 < N; ++i) text[i] = word[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// Whether the line holds every marker character of the word: a quick test
// that most lines fail, before any search for it.
template <UpperWord word> bool may_hold(const LineWork& line) {
  return (line.upper_chars & word.chars) == word.chars;
}

// The 1-based column of the first occurrence of the word in upper_text (the
// line's upper_text(), or that text as it was before the line was trimmed),
// 0 when there is none.
template <UpperWord word> int find_upper(const LineWork& line, std::string_view upper_text) {
  if (!may_hold<word>(line)) return 0;
  return pos(word.view(), upper_text);
}
// find_upper in the line's upper_text().
template <UpperWord word> int find_upper(const LineWork& line) {
  return find_upper<word>(line, line.upper_text());
}

// The lowest column of a set that is not empty.
constexpr int lowest_column(ColumnMask columns) {
  const auto low = static_cast<std::uint64_t>(columns);
  return low != 0 ? std::countr_zero(low) + 1
                  : std::countr_zero(static_cast<std::uint64_t>(columns >> 64)) + 65;
}
constexpr int lowest_column(std::uint64_t columns) {
  return std::countr_zero(columns) + 1;
}

// A pattern of class codes, as a template argument: find_pattern<"120">.
template <std::size_t N> struct ClassPattern {
  char codes[N - 1];
  consteval ClassPattern(const char (&text)[N]) {
    for (std::size_t i = 0; i + 1 < N; ++i) codes[i] = text[i];
  }
  static constexpr std::size_t size = N - 1;
};

// The 1-based column of the first occurrence of the class codes in the
// signature, 0 when there is none; read from the class columns. With Word
// std::uint64_t only columns 1 to 64 are read, which is the same on a
// signature of at most 64 columns (a line of at most 64, before a separator
// line's rewrite shortens the line but not its signature), and quicker.
// Inline, so that constant codes give a search without a loop.
template <typename Word = ColumnMask>
[[gnu::always_inline]] constexpr int find_codes(const LineWork& line, std::string_view codes) {
  Word starts = ~Word{0};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    starts &= static_cast<Word>(line.columns_of(codes[i])) >> i;
    if (starts == 0) return 0;
  }
  return lowest_column(starts);
}

// find_codes of a pattern given as a template argument.
template <ClassPattern pattern, typename Word = ColumnMask>
constexpr int find_pattern(const LineWork& line) {
  return find_codes<Word>(line, {pattern.codes, pattern.size});
}

// 1-based columns of first occurrences in the signature, 0 when absent.
struct LinePatterns {
  std::int16_t first_digit = 0;         // "1"
  std::int16_t first_letter = 0;        // "2"
  std::int16_t first_word_end = 0;      // "20"
  std::int16_t space_before_letter = 0; // "02"
  std::int16_t pos_10302 = 0;           // 2 - lb
  std::int16_t pos_1030101610 = 0;      // 1 - 1 1/2
  std::int16_t pos_3333333333 = 0;      // a separator run of ten dashes
  // Range positions; "131610" is cleared when it lies before the first letter
  // but does not start at the first digit.
  std::int16_t pos_132 = 0;        // 2-lb
  std::int16_t pos_131610 = 0;     // 1-1/2
  std::int16_t pos_1310 = 0;       // 2-3
  std::int16_t pos_103010 = 0;     // 2 - 3
  std::int16_t pos_161310 = 0;     // 1/2-1
  std::int16_t pos_16131610 = 0;   // 1/2-3/4
  std::int16_t pos_16103010 = 0;   // 1/2 - 1
  std::int16_t pos_1610301610 = 0; // 1/2 - 3/4
  // Column of the right-aligned quantity at which the upper bound of a range
  // starts (its last column or the first of its last three), 0 when no range
  // applied.
  std::int16_t range_cut = 0;

  bool operator==(const LinePatterns&) const = default;
};

// A signature of 80 spaces, as every body line starts from.
const Str<80>& blank_signature();

// Rewrites the line (glued units, points, range dashes, separator lines) and
// records its patterns. On a line of up to 62 columns the patterns are found
// in the first 64 columns' class columns, read as 64-bit words.
void normalise_line(LineWork& line, LinePatterns& patterns);
// The plain way of normalise_line on a line of up to 62 columns, which tests
// hold it to: the patterns found in the class columns of all 80.
void normalise_line_in_80_columns(LineWork& line, LinePatterns& patterns);

// At the start of an ingredient line: a dash between a number and its unit
// ("2 - lb") becomes a space in raw_line only.
void apply_dash_fix(LineWork& line, const LinePatterns& patterns);

// The steps after which the copies of a line agree as LineWork says.
enum class LineStep : std::uint8_t { taken, normalised, dash_fixed };
#ifdef NDEBUG
inline void check_agreement(const LineWork&, LineStep, const LinePatterns* = nullptr) {}
#else
// Asserts that the copies agree as they must after the step (patterns: the
// line's, after normalise_line).
void check_agreement(const LineWork& line, LineStep step, const LinePatterns* patterns = nullptr);
#endif

// A line that starts with a number before any letter, whose first letter
// begins a word, while the ingredient list is still open. Inline: it is
// asked of every body line.
inline bool is_ingredient_line(const LinePatterns& patterns, bool ingredients_closed) {
  return patterns.first_digit > 0 && !ingredients_closed &&
         patterns.first_digit < patterns.first_letter &&
         patterns.space_before_letter + 1 == patterns.first_letter;
}

} // namespace convert
