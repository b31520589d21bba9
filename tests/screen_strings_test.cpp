/*
 * Checks the toolkit's string helpers: padding or cutting to a width, upper-casing, finding a
 * character's last position and formatting 32-bit integers. The helpers are called directly, with
 * no scripted run around them, so the tests share no state and may run in any order. Results are
 * compared through view(), byte for byte.
 */
#include "screen/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScreenStrings, LeftJustify) {
  struct Case {
    std::string text;
    int width;
    char fill;
    std::string result;
  };
  const Case cases[] = {
      {"abcde", 8, ' ', "abcde   "}, {"abcde", 3, ' ', "abc"},
      {"abcde", 0, ' ', ""},         {"", 4, '.', "...."},
      {"abcde", 5, '*', "abcde"},    {"x", 255, '-', "x" + std::string(254, '-')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(screen::left_justify(c.text, static_cast<std::uint8_t>(c.width), c.fill).view(),
              c.result)
        << c.text << " to " << c.width;
}

TEST(ScreenStrings, RightJustify) {
  struct Case {
    std::string text;
    int width;
    char fill;
    std::string result;
  };
  // Too long a text loses its tail on this side too: "123456789" in 8 columns gives "12345678",
  // not "23456789".
  const Case cases[] = {
      {"abcde", 8, ' ', "   abcde"}, {"abcde", 3, ' ', "abc"},   {"abcde", 0, ' ', ""},
      {"", 4, '.', "...."},          {"abcde", 5, '*', "abcde"}, {"123456789", 8, ' ', "12345678"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(screen::right_justify(c.text, static_cast<std::uint8_t>(c.width), c.fill).view(),
              c.result)
        << c.text << " to " << c.width;
}

TEST(ScreenStrings, UpperCase) {
  EXPECT_EQ(screen::upper_case("abc xyz").view(), "ABC XYZ");
  EXPECT_EQ(screen::upper_case("Az09_{}`@[").view(), "AZ09_{}`@[");
  EXPECT_EQ(screen::upper_case("\x81\x84\xE9").view(), "\x81\x84\xE9"); // code page letters stay
  EXPECT_EQ(screen::upper_case("").view(), "");
}

TEST(ScreenStrings, LastPos) {
  // Positions count from 1, which leaves 0 to mean not found.
  EXPECT_EQ(screen::last_pos('\\', "C:\\RECIPES\\SOUP.TXT"), 11);
  EXPECT_EQ(screen::last_pos('\\', "SOUP.TXT"), 0);
  EXPECT_EQ(screen::last_pos('\\', ""), 0);
  EXPECT_EQ(screen::last_pos('a', "a"), 1);
  EXPECT_EQ(screen::last_pos('z', std::string(254, 'a') + "z"), 255);
}

TEST(ScreenStrings, IntToStr) {
  // The lowest value has no positive counterpart in 32 bits, so it catches a conversion that
  // negates first.
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "0"},
      {-1, "-1"},
      {7, "7"},
      {1234567, "1234567"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(screen::int_to_str(value).view(), text);
}

} // namespace
