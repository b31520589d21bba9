#include "convert/word_search.h"

#include "convert_line_work.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace convert {
namespace {

using testing::read_line_work;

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

// Finds the word as find_upper does, through each of its letters.
template <UpperWord word, std::size_t... anchors>
void expect_as_find_upper(const LineWork& line, std::string_view upper_text,
                          std::index_sequence<anchors...>) {
  const int expected = find_upper<word>(line, upper_text);
  const int found[] = {find_upper_through<word, anchors>(line, upper_text)...};
  for (std::size_t anchor = 0; anchor < sizeof...(anchors); ++anchor)
    EXPECT_EQ(found[anchor], expected)
        << word.view() << " through " << anchor << ": " << upper_text;
}

TEST(FindUpperThrough, FindsTheFirstOccurrenceAsFindUpper) {
  const std::string lines[] = {
      "Serves 4",
      "serves serves 4",
      "SERSERVESS 4",                  // a false start shares the anchor's letters
      "ssserves",                      // the blank after the line ends the word
      "xx SERVE",                      // cut short by the line's end
      "sErVeS",                        // any case
      std::string(73, 'x') + "SERVES", // at the last columns
      std::string(80, 'x'),
      "",
  };
  for (const std::string& text : lines) {
    const LineWork line = read_line_work(text);
    expect_as_find_upper<"SERVES ">(line, line.upper_text(), std::make_index_sequence<7>());
    expect_as_find_upper<"SERVES">(line, line.upper_text(), std::make_index_sequence<6>());
    // A shorter text than the line (as after a trim) bounds the search.
    expect_as_find_upper<"SERVES">(line, line.upper_text().substr(0, 9),
                                   std::make_index_sequence<6>());
  }
}

} // namespace
} // namespace convert
