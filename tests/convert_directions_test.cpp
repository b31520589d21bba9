/*
 * Checks where a recipe's lines end up when it is not yet clear whether they continue the
 * ingredient list or begin the directions. Short lines after an ingredient are stored as
 * directions and held pending, until later lines move them into the list as rows or leave them
 * where they are. The Boundary tests convert whole files and compare the exported record, where
 * ingredient rows come before directions, and also probe the limits of 90 rows and 200 direction
 * lines. The last test calls two storing functions directly on equal copies of a recipe and
 * expects equal results.
 */
#include "convert/directions.h"

#include "convert_conversion.h"
#include "convert_line_work.h"
#include "random_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace convert {
namespace {

using testing::Lines;

class Boundary : public testing::Conversions {};

const std::string long_line =
    "Mix everything in a large bowl and let it rest for ten minutes or so.";
// Exactly 60 columns, the least that counts as a long line; the two exclamation marks make up the
// length.
const std::string line_of_60 = "Mix everything in a large bowl and let it rest for a while!!";

// Both ends are included, so 1 to 95 gives 95 lines; the number follows the text directly, which
// is why callers end the text with a blank.
Lines numbered(std::string_view text, int first, int last) {
  Lines lines;
  for (int i = first; i <= last; ++i) lines.push_back(std::string(text) + std::to_string(i));
  return lines;
}

Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(Boundary, MovesPendingLinesOnlyWhenTheEvidenceComes) {
  // The cases below that use long_line rest on its reaching 60 columns.
  ASSERT_GE(long_line.size(), 60u);
  // The body is the recipe as typed, the record what the export holds for it. A moved line becomes
  // a row whose text starts in column 12, under the ingredient names, and a row too long for its
  // width goes on in rows that begin with a dash. Alignment is judged against the ingredient line
  // above: in "1 c flour" the name starts in column 5, so "    sifted" moves and "   sifted", in
  // column 4, does not. The 31 and 32 columns of the length cases leave out the four leading
  // blanks.
  struct Case {
    const char* what;
    Lines body, record;
  } cases[] = {
      {"another ingredient line moves a short line",
       {"1 c flour", "Salt and pepper to taste", "2 c sugar"},
       {"      1 c  flour", "           Salt and pepper to taste", "      2 c  sugar"}},
      {"a long line closes the list and leaves it",
       {"1 c flour", "Salt and pepper to taste", long_line, "2 c sugar"},
       {"      1 c  flour", "Salt and pepper to taste", long_line, "2 c sugar"}},
      {"a short line under the ingredient name moves before a long line",
       {"1 c flour", "    sifted", long_line},
       {"      1 c  flour", "           sifted", long_line}},
      {"a short line under the measure word moves before a long line",
       {"1 1/2 c flour", "      plain", long_line},
       {"  1 1/2 c  flour", "           plain", long_line}},
      {"a short line under neither column stays",
       {"1 c flour", "   sifted", long_line},
       {"      1 c  flour", "sifted", long_line}},
      {"a directions heading moves the pending line and closes the list",
       {"1 c flour", "Sift twice", "Directions:", "2 eggs, beaten"},
       {"      1 c  flour", "           Sift twice", "Directions:", "2 eggs, beaten"}},
      {"an indented heading closes the list too",
       {"1 c flour", "Sift twice", "        Directions", "2 eggs, beaten"},
       {"      1 c  flour", "           Sift twice", "Directions", "2 eggs, beaten"}},
      {"an indented heading without pending lines closes the list",
       {"1 c flour", "      DIRECTIONS:", "2 eggs, beaten"},
       {"      1 c  flour", "DIRECTIONS:", "2 eggs, beaten"}},
      {"four words are not a heading",
       {"1 c flour", "Directions for the sauce", "2 c sugar"},
       {"      1 c  flour", "           Directions for the sauce", "      2 c  sugar"}},
      {"an ingredients heading becomes the first row",
       {"Serves 4", "--- INGREDIENTS ---", "1 c flour"},
       {"           --- INGREDIENTS ---", "      1 c  flour", "Serves 4"}},
      {"an aligned long ingredient line is a row and a direction",
       {"1 c flour", "    sifted",
        "2 c sugar, the fine white kind that dissolves quickly in cold water"},
       {"      1 c  flour", "           sifted", "      2 c  sugar, the fine white kind",
        "           -that dissolves quickly in", "           -cold water",
        "2 c sugar, the fine white kind that dissolves quickly in cold water"}},
      // The limits of a pending line that moves: shorter than 32 columns,
      // its first letter beyond column 4, then a line of 60 columns or more.
      {"a pending line of 31 columns under the name moves",
       {"1 c flour", "    aaaaa " + std::string(25, 'b'), line_of_60},
       {"      1 c  flour", "           aaaaa", "           -" + std::string(25, 'b'), line_of_60}},
      {"a pending line of 32 columns stays",
       {"1 c flour", "    aaaaa " + std::string(26, 'b'), line_of_60},
       {"      1 c  flour", "aaaaa " + std::string(26, 'b'), line_of_60}},
      {"a pending line whose letter is in column 4 stays",
       {"10 c flour", "   cccccc", long_line},
       {"     10 c  flour", "cccccc", long_line}},
      {"a line of 60 columns closes the list",
       {"1 c flour", "Salt and pepper to taste", line_of_60, "2 c sugar"},
       {"      1 c  flour", "Salt and pepper to taste", line_of_60, "2 c sugar"}},
      {"a line of 60 columns is not held pending",
       {"Ingredients", line_of_60, "1 c flour"},
       {"           Ingredients", "      1 c  flour", line_of_60}},
      {"runs of empty lines are one, and none is written at the end",
       {"", "", "Intro.", "1 c flour", "", "", "", long_line, "", ""},
       {"      1 c  flour", "", "Intro.", "", long_line}},
  };
  // Each case is a conversion of its own that writes the input files again, so no case depends on
  // the one before it.
  for (const Case& c : cases)
    EXPECT_EQ(record_body(testing::kitchen_measures(), c.body), c.record) << c.what;
}

TEST_F(Boundary, HoldsAtMost90PendingLines) {
  const Lines record =
      record_body(testing::kitchen_measures(),
                  joined({{"1 c flour"}, numbered("Stir ", 1, 95), {"2 c sugar"}}));
  // Stir 1 to 90 are pending when the sugar line moves them. With the flour that makes 91 rows, so
  // the marker takes row 90, where Stir 89 stood, and Stir 90 is dropped. Stir 91 to 95 were not
  // pending and stay directions. The sugar finds the list full and does not appear.
  const Lines expected = joined({{"      1 c  flour"},
                                 numbered("           Stir ", 1, 88),
                                 {"           ***Truncating***"},
                                 numbered("Stir ", 91, 95)});
  EXPECT_EQ(record, expected);
}

// The 201st direction line becomes the marker in line 200, which was already
// pending: it moves once.
TEST_F(Boundary, NeverPendsALineTwice) {
  const Lines record = record_body(testing::kitchen_measures(),
                                   joined({numbered("Note ", 1, 198),
                                           {"1 c flour", "Stir well", "Stir more", "Stir again"},
                                           {"2 c sugar"}}));
  const Lines expected = joined({{"      1 c  flour", "           Stir well",
                                  "           ***Truncating***", "      2 c  sugar"},
                                 numbered("Note ", 1, 198)});
  EXPECT_EQ(record, expected);
}

// The 200th direction line is kept, also one that is stored the general way
// (with a blank before its text): only the 201st is the marker.
TEST_F(Boundary, Keeps200DirectionLines) {
  const auto result = convert_input(
      testing::kitchen_measures(),
      testing::crlf(testing::recipe(
          joined({{"1 c flour", "Directions:"}, numbered("Step ", 1, 198), {" Step 199"}}))));
  const Lines record = read_lines("OUT.MMF");
  // Six header lines, one ingredient row, 200 directions and the closing line of dashes. It is an
  // ASSERT because the next check indexes into the record.
  ASSERT_EQ(record.size(), 6u + 1 + 200 + 1) << result.standard_output;
  EXPECT_EQ(record[6 + 1 + 199], "Step 199");
  EXPECT_EQ(result.standard_output, "Recipe processed 1\n");
  // The log is created by the first report, so its absence shows that no truncation was reported.
  EXPECT_FALSE(std::filesystem::exists("ERRORS.TXT"));
}

// Surplus direction lines are not stored, but a long one still closes the
// ingredient list.
TEST_F(Boundary, ASurplusLongLineStillClosesTheList) {
  const Lines record = record_body(testing::kitchen_measures(),
                                   joined({numbered("Note ", 1, 198),
                                           {"1 c flour", "Stir", "Stir", "Stir again", long_line},
                                           {"2 c sugar"}}));
  const Lines expected =
      joined({{"      1 c  flour"}, numbered("Note ", 1, 198), {"Stir", "***Truncating***"}});
  EXPECT_EQ(record, expected);
}

// The usual line, stored without a call, is stored as the general way
// stores it, and so is every other line: random lines of every length, each
// after a random number of stored lines (some empty, some pending) of a
// recipe whose ingredient list is closed or open, within the limit.
TEST(StoreDirectionLine, StoresAsTheGeneralWay) {
  test_support::RandomText random(12);
  for (int round = 0; round < 30; ++round)
    for (std::size_t length = 0; length <= 80; ++length) {
      RecipeBuffer before;
      reset_recipe(before);
      // Closed in about three recipes of four, so that both states come up often.
      before.ingredients_closed = random.below(4) != 0;
      before.ingredient_count = static_cast<std::int16_t>(random.below(2));
      // Below max_directions by at least one, so the new line still fits and neither function has
      // to truncate.
      before.direction_count = static_cast<std::int16_t>(random.below(max_directions));
      // Direction lines are numbered from 1. About a third are empty, so the new line often
      // follows an empty one, which matters because runs of empty lines are stored as one.
      for (int i = 1; i <= before.direction_count; ++i)
        before.direction(i) = random.below(3) == 0 ? "" : "Stir";
      // A pending entry is the number of a direction line, here the last one stored, so it needs
      // at least one line to exist.
      if (before.direction_count > 0 && random.below(2) == 0)
        before.pending_lines[before.pending_count++] = before.direction_count;
      LinePatterns patterns;
      const LineWork line = testing::normalised(random.line(length), patterns);
      // Each function changes the recipe and may change the line, so each gets its own copies of
      // the same starting state.
      RecipeBuffer usual = before, general = before;
      LineWork usual_line = line, general_line = line;
      store_direction_line(usual_line, patterns, usual, 0);
      store_any_direction_line(general_line, patterns, general, 0);
      // Adds the text of the line to the message of any check that fails below, as the random
      // input cannot be told from the code.
      SCOPED_TRACE("'" + line.raw_line.str() + "'");
      testing::expect_same_line_work(usual_line, general_line);
      // The counts must agree before the entries are compared, since the loop runs to the count of
      // one recipe and reads both.
      ASSERT_EQ(usual.direction_count, general.direction_count);
      for (int i = 1; i <= usual.direction_count; ++i)
        EXPECT_EQ(usual.direction(i), general.direction(i));
      ASSERT_EQ(usual.pending_count, general.pending_count);
      for (int i = 0; i < usual.pending_count; ++i)
        EXPECT_EQ(usual.pending_lines[i], general.pending_lines[i]);
      // Beyond the stored lines, both functions must leave the list equally open or closed, as
      // this decides how the lines that follow are treated.
      EXPECT_EQ(usual.ingredients_closed, general.ingredients_closed);
      EXPECT_EQ(usual.as_direction, general.as_direction);
    }
}

} // namespace
} // namespace convert
