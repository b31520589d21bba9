#include "convert/ingredients.h"

#include "convert/diagnostics.h"
#include "convert_conversion.h"
#include "convert_line_work.h"
#include "random_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace convert {
namespace {

using testing::Lines;

MeasureTable table_of(std::initializer_list<MeasureEntry> entries) {
  MeasureTable table;
  for (const MeasureEntry& entry : entries) add_measure(table, entry.name, entry.code);
  return table;
}

// The worked example's table, with a few more measures.
const MeasureTable kitchen = table_of({{"CUPS          ", "c "},
                                       {"CUP           ", "c "},
                                       {"C             ", "c "},
                                       {"OZ            ", "oz"},
                                       {"CANS          ", "cn"},
                                       {"LB            ", "lb"},
                                       {"TSP           ", "ts"}});

std::string repeated_text(std::string_view text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

std::string row_text(const IngredientEntry& row) {
  return row.quantity.str() + " " + row.measure.str() + " " + row.text.str();
}

Lines rows(const RecipeBuffer& recipe) {
  Lines lines;
  for (int i = 1; i <= recipe.ingredient_count; ++i)
    lines.push_back(row_text(recipe.ingredient(i)));
  return lines;
}

// Parses one ingredient line into a fresh recipe.
RecipeBuffer parsed(std::string_view text, const MeasureTable& table = kitchen) {
  RecipeBuffer recipe;
  reset_recipe(recipe);
  LinePatterns patterns;
  LineWork line = testing::normalised(text, patterns);
  EXPECT_TRUE(is_ingredient_line(patterns, false)) << text;
  parse_ingredient_line(line, patterns, recipe, table, 0);
  return recipe;
}

TEST(ParseIngredientLine, CutsQuantityMeasureAndText) {
  struct Case {
    std::string line;
    Lines rows;
  } cases[] = {
      {"1 1/2 cups flour, sifted", {"  1 1/2 c  flour, sifted"}},
      {"12 oz cheese", {"     12 oz cheese"}},
      {"3 eggs", {"      3    eggs"}},
      {"2c flour", {"      2 c  flour"}},
      {"1.5 c sugar", {"    1.5 c  sugar"}},
      {"1-1/2 c milk", {"  1 1/2 c  milk"}},
      {"2-lb bag sugar", {"      2 lb bag sugar"}},
      {"2 - lb flour", {"      2 lb flour"}},
      // A dash between a number and a measure word that ends the line.
      {"2 - lb", {"      2 lb lb"}},
      {"1/2 - cups", {"    1/2 c  /2 cups"}},
      {"3/4 - c", {"    3/4 c  /4 c"}},
      {"1.5 - lb", {"    1.5 lb .5 lb"}},
      {"12 - oz", {"     12 oz 2 oz"}},
      // A line that ends in its measure word keeps the word as its text.
      {"1 cup", {"      1 c  cup"}},
      // Without a table entry for T, only a lower-case t is the teaspoon.
      {"1 t. salt", {"      1 ts salt"}},
      {"1 t salt", {"      1 ts salt"}},
      {"1 T. salt", {"      1    T. salt"}},
      // Ranges.
      {"2-3 cups flour", {"      2 c  To 3 c flour"}},
      {"2 - 3 cups flour", {"      2 c  To 3 c flour"}},
      {"1 - 1 1/2 cups milk", {"      1 c  To 1 1/2 c milk"}},
      {"1/2-1 c milk", {"    1/2 c  To 1 c milk"}},
      {"1/2-3/4 c milk", {"    1/2 c  To 3/4 c milk"}},
      {"1/2 - 1 c milk", {"    1/2 c  To 1 c milk"}},
      {"1/2 - 3/4 tsp salt", {"    1/2 ts To 3/4 ts salt"}},
      {"1 2-3 c flour", {"  1 2-3 c  flour"}},
      // A count and a size.
      {"2 16 oz cans tomatoes", {"      2    16 oz cans tomatoes"}},
      {"2 - 3 oz cans tomatoes", {"      2    3 oz cans tomatoes"}},
      // A range anywhere in the line switches the count-and-size rule off.
      {"2 16 oz cans, cut 1-1/2 inch", {"   2 16 oz cans, cut 1-1/2 inch"}},
      // An over-wide quantity is cut to seven columns.
      {"1 1/2 - 2 1/2 c broth", {"1 1/2 - c  broth"}},
      // Wrapping at a blank, and a word longer than the row cut hard.
      {"2 c all purpose flour, sifted twice",
       {"      2 c  all purpose flour, sifted", "           -twice"}},
      {"1 lb potatoes, peeled and cut into pieces of about one inch",
       {"      1 lb potatoes, peeled and cut", "           -into pieces of about one",
        "           -inch"}},
      {"1 c abcdefghijklmnopqrstuvwxyz0123456789",
       {"      1 c  abcdefghijklmnopqrstuvwxyz01", "           -23456789"}},
      {"1 c flour abcdefghijklmnopqrstuvwxyz0123456789",
       {"      1 c  flour", "           -abcdefghijklmnopqrstuvwxyz0", "           -123456789"}},
      // Runs of blanks in the text become one blank.
      {"1 c  flour,   sifted", {"      1 c  flour, sifted"}},
      {"1 c flour   ", {"      1 c  flour"}},
      // A range or a count and size without a measure word, and a text of
      // exactly the row's width.
      {"2-3 eggs", {"      2    To 3 eggs"}},
      {"2 16 big cans tomatoes", {"      2    16 big cans tomatoes"}},
      {"1 c abcdefghijklmnopqrstuvwxyz01", {"      1 c  abcdefghijklmnopqrstuvwxyz01"}},
      // Blanks after a lead's measure, runs of blanks in its text, and a run of
      // blanks past column 64.
      {"2-3 cups  flour,   sifted", {"      2 c  To 3 c flour, sifted"}},
      {"1 c " + repeated_text("ab ", 20) + " cd",
       {"      1 c  ab ab ab ab ab ab ab ab ab", "           -ab ab ab ab ab ab ab ab ab",
        "           -ab ab cd"}},
      // A text that starts in the line's last 28 columns.
      {"1" + repeated_text(" 1", 27) + " c flour", {"1 1 1 1 c  flour"}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(parsed(c.line)), c.rows) << c.line;
}

// Quantities read at once where they fit in 8 columns of the line, and
// those that do not.
TEST(ParseIngredientLine, RightAlignsQuantitiesOfEveryWidthAndPlace) {
  struct Case {
    std::string line, row;
    int long_width;
  } cases[] = {
      {"1234567 c flour", "1234567 c  flour", 0},
      {"12345678 c flour", "1234567 c  flour", 8},
      {"123456789 c flour", "1234567 c  flour", 9},
      {"1  1/2 c flour", "  1 1/2 c  flour", 0}, // a run of blanks collapses
      {"1 1/2  c flour", "  1 1/2 c  flour", 0},
      {"1\x01 c flour", "      1 c  flour", 0},               // codes of 32 and below are trimmed
      {"1\x85 c flour", "     1\x85 c  flour", 0},            // codes from 128 up are not
      {std::string(72, ' ') + "12 c fl", "     12 c  fl", 0}, // 8 columns left in the line
      {std::string(73, ' ') + "12 c f", "     12 c  f", 0},   // fewer
  };
  for (const Case& c : cases) {
    const RecipeBuffer recipe = parsed(c.line);
    EXPECT_EQ(rows(recipe), Lines{c.row}) << c.line;
    EXPECT_EQ(recipe.long_quantity_width, c.long_width) << c.line;
  }
}

TEST(ParseIngredientLine, RecordsOnlyQuantitiesWiderThanSeven) {
  EXPECT_EQ(parsed("1 1/2 - 2 1/2 c broth").long_quantity_width, 13);
  EXPECT_EQ(parsed("1 1/2 - 2 c broth").long_quantity_width, 9);
  EXPECT_EQ(parsed("1 1/2 c broth").long_quantity_width, 0);
}

TEST(ParseIngredientLine, MatchesTableNamesExactlyAtFourteenColumns) {
  struct Case {
    const char* what;
    MeasureTable table;
    std::string line, row;
  } cases[] = {
      {"empty table", {}, "2 c flour", "      2    c flour"},
      {"unpadded name", table_of({{"CUP", "c "}}), "1 cup flour", "      1    cup flour"},
      {"a long word is cut to 14", table_of({{"ABCDEFGHIJKLMN", "x "}}),
       "1 abcdefghijklmnopq flour", "      1 x  flour"},
      {"the later entry wins", table_of({{"CUP           ", "c "}, {"CUP           ", "pt"}}),
       "1 cup milk", "      1 pt milk"},
      {"a T entry takes the lower-case t", table_of({{"T             ", "tb"}}), "1 t salt",
       "      1 tb salt"},
      {"a name with a blank inside is no word", table_of({{"FL OZ         ", "fo"}}),
       "1 fl oz milk", "      1    fl oz milk"},
      // The measure word ends the line: it is its text as well.
      {"a blank name is the missing word after the last",
       table_of({{"OZ            ", "oz"}, {"              ", "xx"}}), "2 16 oz",
       "      2    16 oz 16 oz"},
      {"without it, there is no count and size",
       table_of({{"OZ            ", "oz"}, {"             X", "xx"}}), "2 16 oz",
       "   2 16 oz 16 oz"},
      // A key is read from the line's 16 columns at the word, where it has them.
      {"a word that starts 16 columns before the end", table_of({{"CUP           ", "c "}}),
       "1" + std::string(63, ' ') + "cup flour", "      1 c  flour"},
      {"a word that starts later", table_of({{"CUP           ", "c "}}),
       "1" + std::string(64, ' ') + "cup flour", "      1 c  flour"},
      {"a later word not in the table", table_of({{"CUP           ", "c "}}),
       "1" + std::string(64, ' ') + "cups flour", "      1    cups flour"},
  };
  for (const Case& c : cases) EXPECT_EQ(rows(parsed(c.line, c.table)), Lines{c.row}) << c.what;
}

// 16 pairs at a time, as a look at each pair finds the first: random texts
// of every length, their blanks sparse or dense, with random bytes beyond
// them, from every index.
template <int N> void expect_first_pairs_of_a_look_at_each(std::uint64_t seed, int rounds) {
  test_support::RandomText random(seed);
  for (int round = 0; round < rounds; ++round)
    for (int length = 0; length <= N; ++length) {
      Str<N> text;
      const std::size_t density = random.below(8);
      for (char& c : text.data) c = random.below(8) < density ? ' ' : random.any_bytes(1)[0];
      text.len = static_cast<std::uint8_t>(length);
      for (int from = 0; from <= length; ++from)
        ASSERT_EQ(fast_paths::first_blank_pair(text, from, length),
                  first_blank_pair_by_column(text.data, from, length))
            << "'" << std::string(text.data, N) << "' from " << from << " to " << length;
    }
}

TEST(FirstBlankPair, IsThatOfALookAtEachPair) {
  expect_first_pairs_of_a_look_at_each<80>(4, 40);
  expect_first_pairs_of_a_look_at_each<255>(5, 4);
}

// Where the quantity read in one word tells its size, the size and the row
// are those of the collapse, and elsewhere the row is untouched: quantity
// columns of 0 to 15 at every place of random lines of every length, with
// random bytes beyond them.
TEST(QuantityInOneWord, IsTheCollapsedQuantityWhereItTells) {
  test_support::RandomText random(6);
  int tries = 0, told = 0;
  for (int round = 0; round < 20; ++round)
    for (int length = 0; length <= 80; ++length) {
      Str<80> line;
      std::copy_n(random.any_bytes(80).data(), 80, line.data);
      line = random.line(static_cast<std::size_t>(length));
      for (int start = 0; start <= length; ++start, ++tries) {
        const auto size = random.below(static_cast<std::size_t>(std::min(15, length - start)) + 1);
        const std::string_view columns(line.data + start, size);
        Str<quantity_width> by_word = "unset", collapsed;
        const std::size_t word_size = fast_paths::quantity_in_one_word(line, columns, by_word);
        const std::size_t collapsed_size = fast_paths::collapsed_quantity(columns, collapsed);
        SCOPED_TRACE("'" + std::string(columns) + "'");
        if (word_size == 0) {
          EXPECT_EQ(by_word, "unset");
          continue;
        }
        ++told;
        EXPECT_EQ(word_size, collapsed_size);
        EXPECT_EQ(by_word, collapsed);
      }
    }
  EXPECT_GT(told, tries / 3) << "the word tells too few quantities to be tested";
}

// The words read through the signature's blanks are those read through the
// text's, at the same columns: random lines of every length after
// normalise_line.
TEST(FirstTwoWords, AreThoseOfTheTextsBlanks) {
  test_support::RandomText random(7);
  for (int round = 0; round < 60; ++round)
    for (std::size_t length = 0; length <= 80; ++length) {
      LinePatterns patterns;
      const LineWork line = testing::normalised(random.line(length), patterns);
      // Each word as its column and size.
      const auto columns = [&](const Words& words) {
        const auto at = [&](std::string_view word) {
          return std::pair(word.data() - line.upper_line.data, word.size());
        };
        return std::pair(at(words.first), at(words.second));
      };
      EXPECT_EQ(columns(fast_paths::first_two_words(line, patterns)),
                columns(fast_paths::first_two_words_of_text(line, patterns)))
          << "'" << line.upper_line.str() << "'";
    }
}

// The plain rule of the measure table: of the entries whose name is exactly
// 14 characters, the key, the later.
const MeasureEntry* entry_by_search(const MeasureTable& table, std::string_view key) {
  const MeasureEntry* found = nullptr;
  for (int i = 0; i < table.measure_count; ++i)
    if (const MeasureEntry& entry = table.entries[i];
        entry.name.length() == measure_name_width && entry.name == key)
      found = &entry;
  return found;
}

// The index, and the filter and the key made in a register for a word of a
// line, find what a search of the entries finds: random tables of 120 to 160
// names (past the 150 a table keeps; padded to 14, cut from longer ones, left
// shorter, with a blank inside, some twice or with the last letter changed),
// every word of random lines of their words and others, with random bytes
// beyond them, and the empty word at every column.
TEST(FindMeasure, FindsWhatASearchOfTheEntriesFinds) {
  test_support::RandomText random(11);
  const auto random_word = [&](std::size_t longest) {
    std::string word(random.below(longest + 1), ' ');
    for (char& c : word) c = "CTLB."[random.below(5)];
    return word;
  };
  for (int round = 0; round < 1000; ++round) {
    MeasureTable table;
    std::vector<std::string> names;
    for (std::size_t i = 0, count = 120 + random.below(41); i < count; ++i) {
      std::string name = random_word(random.below(3) == 0 ? 16 : 4);
      switch (random.below(8)) {
      case 0: name.resize(measure_name_width + random.below(3), 'C'); break;
      case 1: break;
      case 2: name = (name + " " + random_word(4)).substr(0, measure_name_width); [[fallthrough]];
      default: name.resize(measure_name_width, ' ');
      }
      if (!names.empty() && random.below(2) == 0) { // an earlier one, or its last letter changed
        name = names[random.below(names.size())];
        if (!name.empty() && random.below(2) == 0) name.back() = "CT"[random.below(2)];
      }
      names.push_back(name);
      add_measure(table, name, "xx");
    }
    for (int n = 0; n < 4; ++n) {
      std::string text;
      while (text.size() < 80) {
        std::string word =
            random.below(3) == 0 ? random_word(16) : names[random.below(names.size())];
        if (random.below(3) == 0) word += random_word(3);
        text += word.substr(0, word.find(' ')) + std::string(1 + random.below(2), ' ');
      }
      Str<line_width> line;
      std::copy_n(random.any_bytes(line_width).data(), line_width, line.data);
      line = text.substr(0, random.below(81));
      std::vector<std::string_view> words;
      if (n == 0) // the empty word at every column of the line, once for each table
        for (std::size_t at = 0; at <= line_width; ++at) words.emplace_back(line.data + at, 0);
      for (std::size_t at = 0; at < line.view().size();
           at = line.view().find_first_not_of(' ', at)) {
        const std::size_t end = std::min(line.view().find(' ', at), line.view().size());
        words.push_back(line.view().substr(at, end - at));
        at = end;
      }
      for (const std::string_view word : words) {
        std::string key(word.substr(0, measure_name_width));
        key.resize(measure_name_width, ' ');
        const MeasureEntry* const entry = entry_by_search(table, key);
        EXPECT_EQ(find_measure(table, key), entry) << "'" << key << "'";
        EXPECT_EQ(fast_paths::find_word(table, line, word), entry)
            << "'" << word << "' at " << word.data() - line.data;
      }
    }
  }
}

class Ingredients : public testing::Conversions {};

TEST_F(Ingredients, Row90BecomesTheMarkerOnceWhenAContinuationOverflows) {
  const auto result = scripted::run([] {
    platform::console::use_standard_output();
    CreatedOnUse log{run_file_name::log};
    const BoundLog bound(log);
    RecipeBuffer recipe;
    reset_recipe(recipe);
    recipe.title_line() = "     Title: Cake";
    recipe.ingredient_count = 89;
    for (const char* text : {"1 c flour, sifted twice through a fine sieve", "2 c sugar"}) {
      LinePatterns patterns;
      LineWork line = testing::normalised(text, patterns);
      parse_ingredient_line(line, patterns, recipe, kitchen, 4);
      EXPECT_EQ(recipe.ingredient_count, 90);
      EXPECT_EQ(row_text(recipe.ingredient(90)), "           ***Truncating***");
      EXPECT_EQ(line.raw_line, text) << "the parsed line keeps its text";
    }
    EXPECT_TRUE(recipe.truncation_reported);
    if (log.opened) platform::close(log.file);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "     Title: Cake\nToo many Ingredients, truncating\n");
  EXPECT_EQ(read("ERRORS.TXT"), "Title: Cake Too many Ingredients Truncating 5\r\n");
}

TEST_F(Ingredients, ReadsOneEntryPerLineAndIgnoresLinesAfterThe150th) {
  Lines lines = {"CUPS          c ", "OZ            oz", "", "C             c",
                 "TBSP          tbsp and more"};
  for (int i = static_cast<int>(lines.size()); i < 152; ++i)
    lines.push_back("X" + std::to_string(i));
  write("MEASURE.TXT", testing::crlf(lines));
  MeasureTable table;
  const auto result = scripted::run([&] {
    platform::TextFile measure_file;
    ASSERT_EQ(platform::open_read(measure_file, "MEASURE.TXT"), platform::io_ok);
    read_measure_table(measure_file, table);
    platform::close(measure_file);
  });
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  ASSERT_EQ(table.measure_count, 150);
  struct Expected {
    std::string name, code;
  } expected[] = {{"CUPS          ", "c "}, {"OZ            ", "oz"}, {"", "  "},
                  {"C             ", "c "}, {"TBSP          ", "tb"}, {"X5", "  "}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(table.entries[i].name.str(), expected[i].name) << i;
    EXPECT_EQ(table.entries[i].code.str(), expected[i].code) << i;
  }
  EXPECT_EQ(table.entries[149].name, "X149");
}

} // namespace
} // namespace convert
