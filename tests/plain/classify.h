// Line classification: every body line gets a signature of one class code per
// column, searched for short digit patterns whose positions serve as column
// numbers into the line. normalise_line rewrites glued units, points, range
// dashes and separator lines, and records the positions later steps read.
#pragma once

#include "platform/short_string.h"

#include <cstdint>

namespace plain {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

// Class codes of the signature (digit characters).
inline constexpr char class_blank = '0';
inline constexpr char class_digit = '1';
inline constexpr char class_letter = '2'; // A-Z, a-z, '*', '+', '('
inline constexpr char class_dash = '3';   // '-', '%', '~', '=', '!'
inline constexpr char class_point = '5';  // '.'
inline constexpr char class_slash = '6';  // '/'
inline constexpr char class_other = '7';  // everything else, codes 128 up included

inline constexpr int line_width = 80;

// The working copies of the current body line. raw_line, upper_line and
// signature stay column-aligned; line_length follows raw_line.
struct LineWork {
  Str<80> raw_line;   // as read, at most 80 characters
  Str<80> upper_line; // upper case, padded with spaces to 80 columns
  Str<80> signature;  // class codes; spaces beyond the line's end
  std::int16_t line_length = 0;
};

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
  // Column of the right-aligned seven-column quantity at which the upper
  // bound of a range starts (7 or 5), 0 when no range applied.
  std::int16_t range_cut = 0;
};

// The class code of one character.
char class_of(char c);

// A signature of 80 spaces, as every body line starts from.
Str<80> blank_signature();

// Fills the signature from raw_line and line_length, starting from 80 spaces.
void classify_line(LineWork& line);

// Rewrites the line (glued units, points, range dashes, separator lines) and
// records its patterns.
void normalise_line(LineWork& line, LinePatterns& patterns);

// At the start of an ingredient line: a dash between a number and its unit
// ("2 - lb") becomes a space in raw_line only.
void apply_dash_fix(LineWork& line, const LinePatterns& patterns);

// A line that starts with a number before any letter, whose first letter
// begins a word, while the ingredient list is still open.
bool is_ingredient_line(const LinePatterns& patterns, bool ingredients_closed);

} // namespace plain
