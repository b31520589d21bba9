#include "convert/columns.h"

#include "random_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace convert {
namespace {

TEST(ColumnsHolding, GivesTheColumnsOfTheCharacterWithinTheCount) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string columns; // 'x' where the set holds the column
  } cases[] = {
      {"a b c", 80, " x x"},
      {"a b c", 3, " x"},
      {"", 80, ""},
      {std::string(79, 'b') + " ", 80, std::string(79, ' ') + "x"},
      {" " + std::string(70, 'b') + "  ", 72, "x" + std::string(70, ' ') + "x"},
      // A blank just past each 16 columns.
      {std::string(16, 'b') + " ", 17, std::string(16, ' ') + "x"},
      {std::string(32, 'b') + " ", 33, std::string(32, ' ') + "x"},
      {std::string(48, 'b') + " ", 49, std::string(48, ' ') + "x"},
      {std::string(64, 'b') + " ", 65, std::string(64, ' ') + "x"},
      {std::string(80, ' '), 100, std::string(80, 'x')}, // the count stops at the length
  };
  for (const Case& c : cases) {
    Str<80> text;
    std::fill_n(text.data, 80, ' '); // beyond the length too
    text = c.text;
    const ColumnMask columns = columns_holding(' ', text, c.count);
    std::string shown;
    for (int i = 0; i < 128; ++i)
      if ((columns >> i) & 1) {
        shown.resize(static_cast<std::size_t>(i) + 1, ' ');
        shown.back() = 'x';
      }
    EXPECT_EQ(shown, c.columns) << c.text << " / " << c.count;
  }
}

// 16 columns at a time, as a look at each column finds them: random texts of
// every length, random bytes beyond them, a character of the text or a blank,
// and every count up to past the length.
TEST(ColumnsHolding, AgreesWithALookAtEachColumn) {
  test_support::RandomText random(3);
  for (int round = 0; round < 40; ++round)
    for (std::size_t length = 0; length <= 80; ++length) {
      Str<80> text;
      std::copy_n(random.any_bytes(80).data(), 80, text.data);
      text = random.line(length);
      const char c = length > 0 && random.below(2) == 0 ? text.data[random.below(length)] : ' ';
      for (std::size_t count = 0; count <= 82; ++count)
        EXPECT_TRUE(columns_holding(c, text, count) == columns_holding_by_column(c, text, count))
            << "'" << text.str() << "', " << int(c) << ", " << count;
    }
}

} // namespace
} // namespace convert
