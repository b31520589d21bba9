/*
 * Builds each result in a new string returned by value, so the caller's text stays untouched. The
 * two justify functions fill the whole width first and then copy the text over the fill.
 */
#include "screen/strings.h"

#include <algorithm>
#include <cstdio>

namespace screen {

Str<255> left_justify(std::string_view text, std::uint8_t width, char fill) {
  Str<255> result = repeated(fill, width);
  std::copy_n(text.data(), std::min<std::size_t>(text.size(), width), result.data);
  return result;
}

Str<255> right_justify(std::string_view text, std::uint8_t width, char fill) {
  Str<255> result = repeated(fill, width);
  // With width 5 and the text "42", the copy starts at offset 3 and leaves three fill characters
  // in front.
  if (width >= text.size())
    std::copy(text.begin(), text.end(), result.data + width - text.size());
  else
    std::copy_n(text.data(), width, result.data);
  return result;
}

Str<255> upper_case(std::string_view text) {
  Str<255> result = text;
  for (int i = 0; i < result.length(); ++i) {
    char& c = result.data[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::uint8_t last_pos(char ch, std::string_view text) {
  const Str<255> s = text;
  for (int i = s.length(); i >= 1; --i) {
    if (s.at(i) == ch) return static_cast<std::uint8_t>(i);
  }
  return 0;
}

Str<255> int_to_str(std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters plus the terminator.
  char digits[12];
  const int n = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
  return std::string_view(digits, static_cast<std::size_t>(n));
}

} // namespace screen
