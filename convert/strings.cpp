#include "convert/strings.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace convert {

namespace {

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
  Str<255> result(text);
  while (result.length() < width) result += fill;
  return result;
}

Str<255> extend_right_blank(std::string_view text, std::uint8_t width) {
  return extend_right(text, ' ', width);
}

std::string_view nth_word(std::uint8_t n, std::string_view text, const CharSet& delimiters) {
  text = text.substr(0, 255);
  std::uint8_t count = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && delimiters.contains(text[p])) ++p;
    if (p == text.size()) break;
    const std::size_t start = p;
    while (p < text.size() && !delimiters.contains(text[p])) ++p;
    if (++count == n) return text.substr(start, p - start);
  }
  return {};
}

bool is_one_word(std::string_view text, const CharSet& delimiters) {
  text = text.substr(0, 255);
  // Delimiters, one word, then only delimiters: the walk stops at the start
  // of a second word.
  std::size_t p = 0;
  while (p < text.size() && delimiters.contains(text[p])) ++p;
  if (p == text.size()) return false;
  while (p < text.size() && !delimiters.contains(text[p])) ++p;
  while (p < text.size() && delimiters.contains(text[p])) ++p;
  return p == text.size();
}

TextParts split_at_width(std::string_view text, std::uint8_t width) {
  const std::string_view s = text.substr(0, 255);
  const int length = static_cast<int>(s.size());
  if (length <= width) return {s, s.substr(s.size())};
  // Columns are 1-based; each loop stays within 1 to length. The head ends
  // before the word at the width when that word goes on past it.
  const auto blank = [&](int column) { return s[static_cast<std::size_t>(column - 1)] == ' '; };
  int p = std::max<int>(width, 1); // (column 0 holds no blank)
  if (!blank(p) && (p > width || !blank(p + 1))) {
    while (p > 0 && !blank(p)) --p;
    if (p == 0) p = width; // one word longer than the width: cut it hard
  }
  while (p > 0 && blank(p)) --p;
  int q = p + 1;
  while (q <= length && blank(q)) ++q;
  return {s.substr(0, static_cast<std::size_t>(p)), s.substr(static_cast<std::size_t>(q - 1))};
}

Decimal::Decimal(std::int32_t number) {
  size_ = static_cast<std::uint8_t>(std::to_chars(digits_, digits_ + sizeof digits_, number).ptr -
                                    digits_);
}

char upcase_char(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  if (code >= 'a' && code <= 'z') return static_cast<char>(code - 32);
  if (code >= 0x81 && code <= 0xA7) return static_cast<char>(accented_capitals[code - 0x81]);
  return c;
}

} // namespace convert
