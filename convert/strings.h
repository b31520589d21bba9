// String and character helpers of the converter: fixed-width columns, blank
// trimming, words, breaking text at a column, and upper case in code page
// 437. Every operation is total and keeps no state. Each reads its string
// arguments completely before it writes a result, so one variable may be
// passed as input and as output.
#pragma once

#include "convert/short_strings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace convert {

// A set of character codes, one flag per code 0 to 255 (a test is one load).
struct CharSet {
  std::array<bool, 256> members{};

  constexpr CharSet() = default;
  constexpr explicit CharSet(std::string_view codes) {
    for (const char c : codes) members[static_cast<std::uint8_t>(c)] = true;
  }
  constexpr bool contains(char c) const { return members[static_cast<std::uint8_t>(c)]; }
};

// count copies of c; count 0 gives the empty string.
Str<255> run_of_char(char c, std::uint8_t count);

// The text followed by fill characters up to width; a text of width or
// longer comes back unchanged.
Str<255> extend_right(std::string_view text, char fill, std::uint8_t width);
Str<255> extend_right_blank(std::string_view text, std::uint8_t width);

// The part of the text (of its first 255 characters) without leading and
// trailing blanks (codes 32 and below).
constexpr std::string_view trim_blanks(std::string_view text) {
  const auto is_blank = [](char c) { return static_cast<std::uint8_t>(c) <= 32; };
  text = text.substr(0, 255);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

// copy(s, index, count) of a short string, without the general checks of a
// view's substr: the same characters, where an empty part may be a view of
// any place of s.
template <int N> constexpr std::string_view part_of(const Str<N>& s, int index, int count) {
  const int end_column = s.length() + 1;
  const int first = std::clamp(index, 1, end_column);
  const int end = std::clamp(index + count, first, end_column);
  return {s.data + first - 1, static_cast<std::size_t>(end - first)};
}

// Words are maximal runs of characters outside the delimiter set; only the
// first 255 characters of a text are read.
// Word number n, counted from 1, as a part of the text (of its first 255
// characters); empty when n is 0 or there are fewer words.
std::string_view nth_word(std::uint8_t n, std::string_view text, const CharSet& delimiters);
// Whether the text (its first 255 characters) holds exactly one word.
bool is_one_word(std::string_view text, const CharSet& delimiters);

// The text (its first 255 characters) broken into a head of at most width
// characters, cut at a space where one allows it (a single word longer than
// the width is cut hard), and the tail after the spaces that follow the cut.
struct TextParts {
  std::string_view head, tail; // parts of the text
};
TextParts split_at_width(std::string_view text, std::uint8_t width);

// A number in decimal digits, as std::to_string writes it, without a string.
class Decimal {
public:
  explicit Decimal(std::int32_t number);
  std::string_view view() const { return {digits_, size_}; }

private:
  char digits_[11];
  std::uint8_t size_;
};

// a to z and the accented letters of code page 437 in upper case; an accented
// letter without a capital of its own becomes the plain capital.
char upcase_char(char c);

} // namespace convert
