/*
 * Pads, trims, splits and capitalises short strings. The string functions work on a Str<255> copy
 * of their input, with positions counted from 1, so the scans test a position against length()
 * before reading it. The padding functions also serve each other and split_at_width, which fills
 * its head through extend_right_blank.
 */
#include "tests/plain/strings.h"

#include <array>

namespace plain {

namespace {

constexpr bool is_blank(char c) {
  // Without the cast, a signed char would make codes from 80h up negative, and accented letters
  // would count as blanks.
  return static_cast<std::uint8_t>(c) <= 32;
}

// Capitals for codes 81h to A7h: the code page 437 capital where one exists,
// otherwise the plain capital letter.
constexpr std::array<std::uint8_t, 0xA7 - 0x81 + 1> accented_capitals = {
    0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49, // 81-8D
    0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A, // 8E-9A
    0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5, 0x41, 0x4F, // 9B-A7
};

} // namespace

Str<255> run_of_char(char c, std::uint8_t count) {
  return repeated<255>(c, count);
}

Str<255> extend_right(std::string_view text, char fill, std::uint8_t width) {
  // A width is at most 255, which the result can hold, so the loop below always reaches it.
  Str<255> result(text);
  while (result.length() < width) result += fill;
  return result;
}

Str<255> extend_right_blank(std::string_view text, std::uint8_t width) {
  return extend_right(text, ' ', width);
}

Str<255> extend_left(std::string_view text, char fill, std::uint8_t width) {
  const Str<255> copied(text);
  // The max stops a negative difference from wrapping in the cast: width 3 and length 5 give -2,
  // which would become 254 fill characters.
  Str<255> result =
      run_of_char(fill, static_cast<std::uint8_t>(std::max(0, width - copied.length())));
  result += copied.view();
  return result;
}

Str<255> extend_left_blank(std::string_view text, std::uint8_t width) {
  return extend_left(text, ' ', width);
}

Str<255> trim_blanks(std::string_view text) {
  Str<255> result(text);
  while (!result.empty() && is_blank(result.at(result.length())))
    result.set_length(result.length() - 1);
  int leading = 0;
  while (leading < result.length() && is_blank(result.at(leading + 1))) ++leading;
  del(result, 1, leading);
  return result;
}

std::uint8_t count_words(std::string_view text, const CharSet& delimiters) {
  const Str<255> s(text);
  std::uint8_t count = 0;
  int p = 1;
  while (p <= s.length()) {
    while (p <= s.length() && delimiters.contains(s.at(p))) ++p;
    // Delimiters at the end of the text leave p past the length, and no word is counted for them.
    if (p <= s.length()) ++count;
    while (p <= s.length() && !delimiters.contains(s.at(p))) ++p;
  }
  return count;
}

Str<255> nth_word(std::uint8_t n, std::string_view text, const CharSet& delimiters) {
  const Str<255> s(text);
  Str<255> word;
  std::uint8_t count = 0;
  int p = 1;
  // Stops once word n has been collected; with n 0 the loop never starts and the word stays empty.
  while (p <= s.length() && count < n) {
    while (p <= s.length() && delimiters.contains(s.at(p))) ++p;
    if (p <= s.length()) ++count;
    while (p <= s.length() && !delimiters.contains(s.at(p))) {
      if (count == n) word += s.at(p);
      ++p;
    }
  }
  return word;
}

void split_at_width(std::string_view text, Str<255>& head, Str<255>& tail, std::uint8_t width,
                    bool pad) {
  const Str<255> s(text);
  const int length = s.length();
  int p = length;
  if (length > width) {
    // With "one two three" and width 5, p runs from 5 to the space at 8, then back to 7. That is
    // beyond 5, so it falls back to the space at 4 and on to 3: head "one", tail "two three". With
    // width 7, p ends at 7 and "one two" fits.
    p = width;
    while (p <= length && s.at(p) != ' ') ++p;
    if (p > length) p = length;
    while (p > 0 && s.at(p) == ' ') --p;
    if (p > width) { // the word that crosses the width ends beyond it
      while (p > 0 && s.at(p) != ' ') --p;
      if (p == 0) {
        p = width; // one word longer than the width: cut it hard
      } else {
        while (p > 0 && s.at(p) == ' ') --p;
      }
    }
  }
  int q = p + 1;
  while (q <= length && s.at(q) == ' ') ++q;
  // Both parts come from the copy s, so writing head cannot spoil the tail when text views head.
  head = copy(s, 1, p);
  tail = copy(s, q, length);
  if (pad) head = extend_right_blank(head, width);
}

char upcase_char(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - 32);
  if (code >= 0x81 && code <= 0xA7) return static_cast<char>(accented_capitals[code - 0x81]);
  return c;
}

} // namespace plain
