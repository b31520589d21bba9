// String and character helpers of the converter: fixed-width columns, blank
// trimming, words, breaking text at a column, and upper case in code page
// 437. Every operation is total and keeps no state. Each reads its string
// arguments completely before it writes a result, so one variable may be
// passed as input and as output.
#pragma once

#include "platform/short_string.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace plain {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

// A set of character codes, one bit per code 0 to 255.
struct CharSet {
  std::array<std::uint8_t, 32> bits{};

  constexpr CharSet() = default;
  constexpr explicit CharSet(std::string_view members) {
    for (const char c : members) {
      const auto code = static_cast<std::uint8_t>(c);
      bits[code / 8] = static_cast<std::uint8_t>(bits[code / 8] | (1u << (code % 8)));
    }
  }
  constexpr bool contains(char c) const {
    const auto code = static_cast<std::uint8_t>(c);
    return (bits[code / 8] >> (code % 8)) & 1u;
  }
};

// count copies of c; count 0 gives the empty string.
Str<255> run_of_char(char c, std::uint8_t count);

// The text followed by fill characters up to width; a text of width or
// longer comes back unchanged.
Str<255> extend_right(std::string_view text, char fill, std::uint8_t width);
Str<255> extend_right_blank(std::string_view text, std::uint8_t width);
// Fill characters followed by the text, up to width; never shortens.
Str<255> extend_left(std::string_view text, char fill, std::uint8_t width);
Str<255> extend_left_blank(std::string_view text, std::uint8_t width);

// The text without its leading and trailing blanks (codes 32 and below).
Str<255> trim_blanks(std::string_view text);

// Words are maximal runs of characters outside the delimiter set.
std::uint8_t count_words(std::string_view text, const CharSet& delimiters);
// Word number n, counted from 1; empty when n is 0 or there are fewer words.
Str<255> nth_word(std::uint8_t n, std::string_view text, const CharSet& delimiters);

// Breaks the text into a head of at most width characters, cut at a space
// where one allows it (a single word longer than the width is cut hard), and
// the tail after the spaces that follow the cut. With pad set, a head shorter
// than the width is filled with spaces to exactly width.
void split_at_width(std::string_view text, Str<255>& head, Str<255>& tail, std::uint8_t width,
                    bool pad);

// a to z and the accented letters of code page 437 in upper case; an accented
// letter without a capital of its own becomes the plain capital.
char upcase_char(char c);

} // namespace plain
