/*
 * Pins down the string helpers that the converter's line handling builds on: padding, trimming,
 * number text, substrings, word picking, wrapping and upper-casing. The cases gather at the edges,
 * such as empty text, widths of zero, the 255-character limit and codes from 128 up, where a
 * signed char would turn negative. Each test stands alone and shares no state with the others.
 */
#include "convert/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace convert {
namespace {

TEST(RunOfChar, CountsFromZeroTo255) {
  EXPECT_EQ(run_of_char('x', 0).str(), "");
  EXPECT_EQ(run_of_char('-', 3).str(), "---");
  EXPECT_EQ(run_of_char('a', 255).str(), std::string(255, 'a'));
}

TEST(ExtendRight, PadsShortTextsAndNeverShortens) {
  EXPECT_EQ(extend_right_blank("abc", 2).str(), "abc");
  EXPECT_EQ(extend_right_blank("abc", 6).str(), "abc   ");
  EXPECT_EQ(extend_right("ab", '.', 4).str(), "ab..");
}

// The smallest 32-bit value is the delicate one: its magnitude does not fit in the type, so simply
// negating it would overflow.
TEST(Decimal, WritesTheDigitsAsToStringDoes) {
  for (const std::int32_t number :
       {0, 7, 10, 123, 99999, -5, std::numeric_limits<std::int32_t>::max(),
        std::numeric_limits<std::int32_t>::min()})
    EXPECT_EQ(Decimal(number).view(), std::to_string(number));
}

// Codes 0x80 and 0xff must survive. Compared as signed characters they would be negative, fall
// below the space and be trimmed.
TEST(TrimBlanks, RemovesControlCodesAndSpacesAtBothEnds) {
  struct Case {
    std::string text, trimmed;
  } cases[] = {
      {"", ""},
      {" \t\r \n", ""},
      {"  a b  ", "a b"},
      {std::string("\x01x\x1f"), "x"},
      {"\xff"
       " x \xff",
       "\xff x \xff"}, // code 255 is not blank
      {"\x80", "\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_blanks(c.text), c.trimmed) << c.text;
}

TEST(PartOf, GivesTheCharactersOfCopy) {
  for (const std::string_view text : {"", "a", "abcde", "0123456789"}) {
    const Str<10> s(text);
    // Both loops run from below zero to past the end, so part_of must agree with copy on
    // out-of-range arguments as well.
    for (int index = -3; index <= s.length() + 3; ++index)
      for (int count = -3; count <= s.length() + 5; ++count)
        EXPECT_EQ(part_of(s, index, count), copy(text, index, count))
            << text << " " << index << " " << count;
  }
}

// Words count from 1 and a run of delimiters is a single gap. Word 0 and a word past the last give
// an empty text.
TEST(Words, PickUnderADelimiterSet) {
  const CharSet space(" ");
  EXPECT_EQ(nth_word(2, "  a  b ", space), "b");
  EXPECT_EQ(nth_word(1, "  a  b ", space), "a");
  EXPECT_EQ(nth_word(0, "  a  b ", space), "");
  EXPECT_EQ(nth_word(3, "  a  b ", space), "");
  EXPECT_EQ(nth_word(1, "4-6 PEOPLE", CharSet(" ,-.")), "4");
}

// Empty and all-delimiter texts hold no word, so the answer is false. Only the first 255
// characters count: in far_second the b lies beyond them and goes unseen, which leaves one word.
TEST(Words, OneWordUnderADelimiterSet) {
  const CharSet space(" "), heading(" %*+-:<=>"), b_only("b");
  const std::string far_second = "a" + std::string(254, ' ') + "b";  // b is character 256
  const std::string near_second = "a" + std::string(253, ' ') + "b"; // and here 255
  struct Case {
    std::string text;
    // A reference to one of the sets declared above, which must outlive the table.
    const CharSet& delimiters;
    bool one;
  } cases[] = {
      {"", space, false},
      {"   ", space, false},
      {"a", space, true},
      {"  abc  ", space, true},
      {"  a  b ", space, false},
      {"ab", b_only, true},
      {"ba", b_only, true},
      {"aba", b_only, false},
      {"--- INGREDIENTS ---", heading, true},
      {"DIRECTIONS:", heading, true},
      {"DIRECTIONS FOR THE SAUCE", heading, false},
      {"DIRECTIONS:1", heading, false},
      {far_second, space, true},
      {near_second, space, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_one_word(c.text, c.delimiters), c.one) << c.text;
}

TEST(CharSet, TestsEveryCode) {
  // The length is given because a string built from the bare literal would end at its leading zero
  // code.
  const CharSet set(std::string("\x00\x7f\xff", 3));
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(set.contains(static_cast<char>(code)), code == 0 || code == 127 || code == 255)
        << code;
}

// A cut falls at a blank, and the blanks around it vanish. A word is broken only if it starts the
// text and is wider than the row: "abcdefgh ij" at 5 gives "abcde" and "fgh ij", but "a bcdefgh"
// at 3 keeps "bcdefgh" whole. Text that fits keeps its trailing blanks. Of 300 x only 255 are
// used, hence a tail of 227 after a head of 28.
TEST(SplitAtWidth, CutsAtBlanksAndHardOnlyInLongWords) {
  struct Case {
    std::string text;
    int width;
    std::string head, tail;
  } cases[] = {
      {"abc def", 5, "abc", "def"},
      {"abcdefgh ij", 5, "abcde", "fgh ij"},
      {"abcde fgh", 5, "abcde", "fgh"},
      {"   abcdefgh", 5, "", "abcdefgh"},
      {"abc   ", 5, "abc", ""},
      {"abc  ", 5, "abc  ", ""},
      {"", 5, "", ""},
      {"ab cd ef", 4, "ab", "cd ef"},
      {"ab  cd", 4, "ab", "cd"},
      {"all purpose flour, sifted twice", 28, "all purpose flour, sifted", "twice"},
      {"abcdef", 0, "", "abcdef"},
      {"a bcdefgh", 3, "a", "bcdefgh"},
      {"abc defgh", 3, "abc", "defgh"},
      // A blank at the width, just past it, or a word across it.
      {"abc defg", 4, "abc", "defg"},
      {"abcd efg", 4, "abcd", "efg"},
      {"ab   cd", 4, "ab", "cd"},
      {"a bc de", 3, "a", "bc de"},
      {"  ab", 0, "", "ab"},
      {"a b", 0, "", "a b"},
      {std::string(300, 'x'), 28, std::string(28, 'x'), std::string(227, 'x')},
  };
  for (const Case& c : cases) {
    const TextParts parts = split_at_width(c.text, static_cast<std::uint8_t>(c.width));
    EXPECT_EQ(parts.head, c.head) << '\'' << c.text << "' at " << c.width;
    EXPECT_EQ(parts.tail, c.tail) << '\'' << c.text << "' at " << c.width;
  }
}

// Column 10 falls inside "three", so the cut moves back to the blank at offset 8 and the tail
// begins at offset 9. As the parts point into text, it has to live as long as they do.
TEST(SplitAtWidth, ThePartsAreViewsOfTheText) {
  const std::string text = "-one two three four five six seven";
  const TextParts parts = split_at_width(text, 10);
  EXPECT_EQ(parts.head, "-one two");
  EXPECT_EQ(parts.head.data(), text.data());
  EXPECT_EQ(parts.tail, "three four five six seven");
  EXPECT_EQ(parts.tail.data(), text.data() + 9);
}

// Some codes from 0x80 up map to another such code, as 0x81 to 0x9A, others to a plain letter, as
// 0x83 to A.
TEST(UpcaseChar, MapsAsciiAndAccentedLettersOnly) {
  struct Case {
    unsigned from, to;
  } cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'{', '{'},   {'`', '`'},   {0x80, 0x80},
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'},  {0x84, 0x8E}, {0x85, 'A'},  {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},  {0x8B, 'I'},  {0x8C, 'I'},
      {0x8D, 'I'},  {0x8E, 0x8E}, {0x8F, 0x8F}, {0x90, 0x90}, {0x91, 0x92}, {0x92, 0x92},
      {0x93, 'O'},  {0x94, 0x99}, {0x95, 'O'},  {0x96, 'U'},  {0x97, 'U'},  {0x98, 'Y'},
      {0x99, 0x99}, {0x9A, 0x9A}, {0x9B, 0x9B}, {0x9C, 0x9C}, {0x9D, 0x9D}, {0x9E, 0x9E},
      {0x9F, 0x9F}, {0xA0, 'A'},  {0xA1, 'I'},  {0xA2, 'O'},  {0xA3, 'U'},  {0xA4, 0xA5},
      {0xA5, 0xA5}, {0xA6, 'A'},  {0xA7, 'O'},
  };
  // The result goes through unsigned char so that 0x9A compares as 154 even where char is signed.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<unsigned char>(upcase_char(static_cast<char>(c.from))), c.to) << c.from;
  // Past the table's last entry, 0xA7, every code must map to itself.
  for (unsigned code = 0xA8; code <= 0xFF; ++code)
    EXPECT_EQ(static_cast<unsigned char>(upcase_char(static_cast<char>(code))), code);
  // Everything below a, capitals and digits included, stays as it is.
  for (unsigned code = 0; code < 'a'; ++code)
    EXPECT_EQ(static_cast<unsigned char>(upcase_char(static_cast<char>(code))), code);
}

} // namespace
} // namespace convert
