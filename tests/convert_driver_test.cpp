/*
 * Checks whole conversions from INPUT.TXT to the files and console lines they leave. A block of
 * lines is gathered up to an end marker, then exported to OUT.MMF, copied to one of three side
 * files, or dropped; the tests follow recipes down each of these paths. Others push the limits on
 * line length, block size, rows and directions, and check that side files are created only on use.
 * In an exported record six header lines come first, then ingredient rows, directions and a line
 * of dashes, which is where the index sums below come from.
 */
#include "convert/convert.h"

#include "convert_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace convert {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::Lines;
using testing::measure_entry;
using testing::recipe;

class Driver : public testing::Conversions {};

const std::string end_line(80, '-');
// The recipe's number follows after a blank, so the tests append it.
const std::string header = "------ Recipe in Meal-Master V7.0 format---Larder Converter Ver 1.0.0";

TEST_F(Driver, ConvertsTheWorkedExampleByteForByte) {
  const Lines measures = {measure_entry("CUPS", "c "), measure_entry("CUP", "c "),
                          measure_entry("C", "c "), measure_entry("OZ", "oz"),
                          measure_entry("CANS", "cn")};
  const std::string input =
      crlf({"-Begin Recipe Export-", "Title: Apple Pie", "Keywords: Desserts, Pies", "Serves 6-8",
            "INGREDIENTS", "2c flour", "1 1/2 cups sugar, sifted", "2-3 cups milk",
            "2 16 oz cans tomatoes", "1 t. salt", "Salt and pepper to taste", "1 cup",
            "2 c all purpose flour, sifted twice", "", "DIRECTIONS:",
            "Mix the flour and the sugar in a large bowl until the mixture "
            "looks even.",
            "Bake at 350 degrees for 45 minutes.", "", "-End Recipe Export-"});
  const auto result = convert_input(measures, input);
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  // Quantities are right-aligned in seven columns, followed by the two-column measure code and the
  // name from column 12. "2-3 cups milk" keeps 2 as its quantity and carries the rest into the
  // name as "To 3 c milk". "Serves 6-8" supplies the servings, 6, and also stays as a direction.
  // The empty line before the end marker is not written.
  EXPECT_EQ(read("OUT.MMF"),
            "------ Recipe in Meal-Master V7.0 format---Larder Converter Ver 1.0.0 1\r\n"
            " \r\n"
            "     Title: Apple Pie\r\n"
            "Categories: Desserts, Pies\r\n"
            "  Servings: 6\r\n"
            " \r\n"
            "           INGREDIENTS\r\n"
            "      2 c  flour\r\n"
            "  1 1/2 c  sugar, sifted\r\n"
            "      2 c  To 3 c milk\r\n"
            "      2    16 oz cans tomatoes\r\n"
            "      1 ts salt\r\n"
            "           Salt and pepper to taste\r\n"
            "      1 c  cup\r\n"
            "      2 c  all purpose flour, sifted\r\n"
            "           -twice\r\n"
            "Serves 6-8\r\n"
            "\r\n"
            "DIRECTIONS:\r\n"
            "Mix the flour and the sugar in a large bowl until the mixture looks even.\r\n"
            "Bake at 350 degrees for 45 minutes.\r\n"
            "--------------------------------------------------------------------------------\r\n");
  EXPECT_EQ(result.standard_output, "Recipe processed 1\n");
  // The fixture opens QB2COL.TXT before converting, so it exists even when no recipe goes there.
  // The other side files are created on first use.
  EXPECT_EQ(read("QB2COL.TXT"), "");
  for (const char* side : {"TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"})
    EXPECT_FALSE(fs::exists(side)) << side;
}

// Every destination in one run, with the numbering that counts every routed
// recipe and skips the dropped ones.
TEST_F(Driver, RoutesEachRecipeAndNumbersThemAll) {
  // This line belongs to the first block, but an exported recipe writes none of its raw lines, so
  // it appears nowhere.
  Lines input = {"A line before the first recipe"};
  const auto add = [&](const Lines& block) {
    input.insert(input.end(), block.begin(), block.end());
  };
  add(recipe({"2 c flour", "Mix."}, "Plain"));                                 // 1: export
  add({"-Begin Recipe Export-", "Title: No keywords", "-End Recipe Export-"}); // dropped
  add({"Between recipes"});
  add(recipe({"Only words here."}, "Words"));     // 2: TEXTONLY
  add(recipe({"1 1/2 - 2 1/2 c broth"}, "Wide")); // 3: TOOLONG
  add({"A note before the recipe"});
  add(recipe({"1 c flour        2 tsp baking powder"}, "Twin"));           // 4: QB2COL
  // This recipe has both a second column and a quantity that is too wide. The double-column test
  // wins: it goes to QB2COL.TXT alone, without a quantity warning.
  add(recipe({"1 c flour   2 c sugar", "1 1/2 - 2 1/2 c broth"}, "Both")); // 5: QB2COL
  add(recipe({"3 eggs"}, "Last"));                                         // 6: export
  // With no end marker the block is never routed: it gets no number, no console line and no
  // record.
  add({"-Begin Recipe Export-", "Title: Open", "Keywords: x", "1 c never ended"});

  const auto result = convert_input(testing::kitchen_measures(), crlf(input));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "Recipe processed 1\n"
                                    "Recipe processed 2\n"
                                    "     Title: Words\n"
                                    "Warning, No ingredients found. 2\n"
                                    "Recipe processed 3\n"
                                    "     Title: Wide\n"
                                    "Quantity longer then seven columns. 3\n"
                                    "Suspected Qbook double column format 4\n"
                                    "Suspected Qbook double column format 5\n"
                                    "Recipe processed 6\n");

  const Lines out = read_lines("OUT.MMF");
  // The first record has 6 header lines, a row, a direction and the dashes, 9 in all; the second
  // has no direction and takes 8. The second header is therefore at index 9 and its row at 9 + 6 =
  // 15.
  ASSERT_EQ(out.size(), 17u);
  EXPECT_EQ(out[0], header + " 1");
  EXPECT_EQ(out[9], header + " 6");
  EXPECT_EQ(out[15], "      3    eggs");

  // The whole block since the previous end marker, lines before its begin
  // line included.
  EXPECT_EQ(read("TEXTONLY.TXT"),
            crlf({"Between recipes", "-Begin Recipe Export-", "Title: Words", "Keywords: Tests",
                  "Only words here.", "-End Recipe Export-"}));
  EXPECT_EQ(read("TOOLONG.TXT"), crlf(recipe({"1 1/2 - 2 1/2 c broth"}, "Wide")));
  // The split line takes the place of the block's first line. For Twin that is the note, so the
  // begin line still follows; for Both it is the begin line itself. In Both, nine characters and
  // three blanks put the second column at 13.
  EXPECT_EQ(read("QB2COL.TXT"),
            crlf({"-Begin Recipe Export- QBook Split starts at column 18", "-Begin Recipe Export-",
                  "Title: Twin", "Keywords: Tests", "1 c flour        2 tsp baking powder",
                  "-End Recipe Export-", "-Begin Recipe Export- QBook Split starts at column 13",
                  "Title: Both", "Keywords: Tests", "1 c flour   2 c sugar",
                  "1 1/2 - 2 1/2 c broth", "-End Recipe Export-"}));
  EXPECT_EQ(read("ERRORS.TXT"), crlf({"Title: Words  No ingredients found or bad layout. 2",
                                      "Title: Wide  Quantity longer then seven columns. 3"}));
}

// A collection of more recipes than a 16-bit count holds goes on numbering
// them upwards.
TEST_F(Driver, NumbersRecipesPast32767) {
  Lines input;
  for (int n = 0; n < 32768; ++n) {
    const Lines block = recipe({"3 eggs"});
    input.insert(input.end(), block.begin(), block.end());
  }
  const auto result = convert_input(testing::kitchen_measures(), crlf(input));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_TRUE(result.standard_output.ends_with("Recipe processed 32767\nRecipe processed 32768\n"));
  // The last record is 8 lines long: 6 header lines, one row and the dashes. Index 7 from the end
  // is thus its header.
  EXPECT_EQ(read_lines("OUT.MMF").rbegin()[7], header + " 32768");
}

// Markers count anywhere in a line and in any case, so "-end- -BEGIN-" closes one recipe and opens
// the next, and the title may share the begin line. In the last case "well-ended." contains
// "-end": the recipe stops there, and neither that line nor the text after it is written.
TEST_F(Driver, FindsTheFrameWhereverTheMarkersStand) {
  struct Case {
    const char* what;
    Lines input;
    std::string console;
    Lines record; // the exported lines after the six header lines
  } cases[] = {
      {"no begin line", {"Title: A", "Keywords: B", "1 c flour", "-End"}, "", {}},
      {"markers in any case, two on one line",
       {"-begin-  title: Soup", "KEYWORDS: x", "2 c broth", "-end- -BEGIN-", "Title: Two",
        "Keywords: y", "3 c water", "-End"},
       "Recipe processed 1\nRecipe processed 2\n",
       {"      2 c  broth", end_line, header + " 2", " ", "     Title: Two", "Categories: y",
        "  Servings: 6", " ", "      3 c  water"}},
      {"a hyphenated word ending in -end ends the recipe",
       {"-Begin", "Title: A", "Keywords: B", "1 c flour", "Stir till well-ended.", "More text."},
       "Recipe processed 1\n",
       {"      1 c  flour"}},
  };
  for (const Case& c : cases) {
    const auto result = convert_input(testing::kitchen_measures(), crlf(c.input));
    EXPECT_EQ(result.standard_output, c.console) << c.what;
    Lines out = read_lines("OUT.MMF");
    if (c.record.empty()) {
      EXPECT_TRUE(out.empty()) << c.what;
      continue;
    }
    ASSERT_GE(out.size(), 7u) << c.what;
    // Only the first record's header and the last line of dashes are taken off, so with two
    // recipes the expected lines include the end of the first and the header of the second.
    EXPECT_EQ(Lines(out.begin() + 6, out.end() - 1), c.record) << c.what;
  }
}

TEST_F(Driver, ReadsALineOf80SpacesAsEmpty) {
  // Lines are cut at 80 columns, so 81 spaces become 80 and are read as empty too, while 79 spaces
  // are kept as they are. Without ingredients the block goes to TEXTONLY.TXT, where the raw lines
  // can be compared.
  const Lines spaces = {std::string(80, ' '), std::string(81, ' '), std::string(79, ' ')};
  convert_input(testing::kitchen_measures(), crlf(recipe(spaces)));
  EXPECT_EQ(read_lines("TEXTONLY.TXT"), recipe({"", "", std::string(79, ' ')}));
}

TEST_F(Driver, CutsLongLinesAtColumn80Everywhere) {
  // The "y" and "z" fall on columns 79 and 80, so a cut one column too early or too late would
  // show. The text is 84 characters long.
  const std::string long_text = std::string(78, 'x') + "yz" + "TAIL";
  const auto result =
      convert_input(testing::kitchen_measures(), crlf(recipe({"1 c flour", long_text})) +
                                                     crlf(recipe({long_text}, "Text only")));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  const Lines out = read_lines("OUT.MMF");
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(out[7], long_text.substr(0, 80));
  EXPECT_EQ(read_lines("TEXTONLY.TXT")[3], long_text.substr(0, 80));
}

TEST_F(Driver, WritesTheServingsFoundOrSix) {
  struct Case {
    Lines body;
    std::string servings_line;
  } cases[] = {
      {{"1 c flour"}, "  Servings: 6"},
      {{"Serves 0", "1 c flour"}, "  Servings: 6"},
      {{"1 c flour", "Serves 4-6"}, "  Servings: 4"},
  };
  // Zero servings count as none found and give 6. A range gives its first number, and the line is
  // found after an ingredient as well as before. The servings are the fifth header line, index 4.
  for (const Case& c : cases) {
    convert_input(testing::kitchen_measures(), crlf(recipe(c.body)));
    EXPECT_EQ(read_lines("OUT.MMF").at(4), c.servings_line);
  }
}

TEST_F(Driver, CreatesSideFilesOnlyWhenUsedAndLeavesAnOldLogAlone) {
  // This recipe is exported without a report, so neither old file may be opened; creating either
  // would replace its text.
  write("ERRORS.TXT", "an old log\r\n");
  write("TEXTONLY.TXT", "old text-only recipes\r\n");
  const auto result = convert_input(testing::kitchen_measures(), crlf(recipe({"1 c flour"})));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(read("ERRORS.TXT"), "an old log\r\n");
  EXPECT_EQ(read("TEXTONLY.TXT"), "old text-only recipes\r\n");
  EXPECT_FALSE(fs::exists("TOOLONG.TXT"));
}

TEST_F(Driver, DropsTheBlockWhenASideFileCannotBeCreated) {
  // A directory of that name makes creation fail. The run goes on without a word about it: both
  // recipes are numbered, warned about and logged, and only their text is lost.
  fs::create_directory("TEXTONLY.TXT");
  const auto result =
      convert_input(testing::kitchen_measures(),
                    crlf(recipe({"Words."}, "One")) + crlf(recipe({"Words."}, "Two")));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "Recipe processed 1\n     Title: One\n"
                                    "Warning, No ingredients found. 1\n"
                                    "Recipe processed 2\n     Title: Two\n"
                                    "Warning, No ingredients found. 2\n");
  EXPECT_TRUE(fs::is_directory("TEXTONLY.TXT"));
  EXPECT_EQ(read_lines("ERRORS.TXT").size(), 2u);
}

TEST_F(Driver, KeepsTheFirst250LinesOfABlock) {
  // With three lines before the body and one after it, the block has 304 lines. The first 250 hold
  // 247 of the body, so the end marker is not among those kept, though it still ends the recipe.
  Lines body(300, "Just words.");
  const auto result = convert_input(testing::kitchen_measures(), crlf(recipe(body)));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  const Lines kept = read_lines("TEXTONLY.TXT");
  ASSERT_EQ(kept.size(), 250u);
  EXPECT_EQ(kept[0], "-Begin Recipe Export-");
  EXPECT_EQ(kept[249], "Just words.");
}

TEST_F(Driver, TruncatesIngredientsAt90AndReportsOnce) {
  Lines body;
  for (int i = 1; i <= 95; ++i) body.push_back(std::to_string(i) + " c flour");
  body.push_back("Mix.");
  const auto result = convert_input(testing::kitchen_measures(), crlf(recipe(body)));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "     Title: Test Dish\n"
                                    "Too many Ingredients, truncating\n"
                                    "Recipe processed 1\n");
  EXPECT_EQ(read("ERRORS.TXT"), "Title: Test Dish Too many Ingredients Truncating 1\r\n");
  const Lines out = read_lines("OUT.MMF");
  ASSERT_EQ(out.size(), 6u + 90 + 1 + 1);
  EXPECT_EQ(out[6 + 88], "     89 c  flour");
  EXPECT_EQ(out[6 + 89], "           ***Truncating***");
  EXPECT_EQ(out[6 + 90], "Mix.");
}

// The line that overflows is dropped, but its quantity width and the
// double-column test still count.
TEST_F(Driver, StillWeighsTheLineThatOverflows) {
  Lines wide(90, "2 eggs"), twin(90, "2 eggs");
  wide.push_back("1 1/2 - 2 1/2 c broth");
  twin.push_back("1 c flour     2 c sugar");
  const auto result = convert_input(testing::kitchen_measures(),
                                    crlf(recipe(wide, "Wide")) + crlf(recipe(twin, "Twin")));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_NE(result.standard_output.find("Quantity longer then seven columns. 1"),
            std::string::npos);
  EXPECT_NE(result.standard_output.find("Suspected Qbook double column format 2"),
            std::string::npos);
  // The copy is of the raw block, 91 body lines and 4 around them, so the truncation of the rows
  // does not shorten it.
  EXPECT_EQ(read_lines("TOOLONG.TXT").size(), 95u);
  EXPECT_EQ(read_lines("QB2COL.TXT")[0], "-Begin Recipe Export- QBook Split starts at column 15");
}

TEST_F(Driver, TruncatesDirectionsAt200AndReportsOnce) {
  // The line of 70 letters closes the ingredient list and is direction 1, so "Step n" is direction
  // n. Step 201 overflows and the marker replaces Step 200; the later steps are dropped. The
  // second recipe shows that the count and the report start afresh.
  Lines body = {"1 c flour", std::string(70, 'a')};
  for (int i = 2; i <= 205; ++i) body.push_back("Step " + std::to_string(i));
  const auto result =
      convert_input(testing::kitchen_measures(), crlf(recipe(body)) + crlf(recipe(body, "Second")));
  ASSERT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "     Title: Test Dish\n"
                                    "Too many lines for Directions, truncating\n"
                                    "Recipe processed 1\n"
                                    "     Title: Second\n"
                                    "Too many lines for Directions, truncating\n"
                                    "Recipe processed 2\n");
  EXPECT_EQ(read("ERRORS.TXT"), "Title: Test Dish Truncating directions 1\r\n"
                                "Title: Second Truncating directions 2\r\n");
  const Lines out = read_lines("OUT.MMF");
  ASSERT_EQ(out.size(), 2u * (6 + 1 + 200 + 1));
  EXPECT_EQ(out[6 + 1 + 198], "Step 199");
  EXPECT_EQ(out[6 + 1 + 199], "***Truncating***");
  EXPECT_EQ(out[6 + 1 + 200], end_line);
}

TEST_F(Driver, ReportsOnlyTheFirstOverflowOfARecipe) {
  Lines body;
  // The 91st ingredient uses up the recipe's one report. When Step 201 overflows the directions
  // later, it is dropped without a message or a marker, which is why Step 200 is still the last
  // direction.
  for (int i = 1; i <= 91; ++i) body.push_back("1 c flour");
  body.push_back(std::string(70, 'a'));
  for (int i = 2; i <= 201; ++i) body.push_back("Step " + std::to_string(i));
  const auto result = convert_input(testing::kitchen_measures(), crlf(recipe(body)));
  EXPECT_EQ(result.standard_output, "     Title: Test Dish\n"
                                    "Too many Ingredients, truncating\n"
                                    "Recipe processed 1\n");
  const Lines out = read_lines("OUT.MMF");
  ASSERT_EQ(out.size(), 6u + 90 + 200 + 1);
  EXPECT_EQ(out[6 + 90 + 199], "Step 200");
}

} // namespace
} // namespace convert
