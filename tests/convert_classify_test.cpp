/*
 * Pins down how a line of up to 80 columns is turned into class codes, how normalise_line rewrites
 * it, and how patterns and words are then searched for in it. The tests follow that path: single
 * characters first, then take_line filling a LineWork, normalise_line changing it and recording
 * LinePatterns, and at last the searches that read the result. Besides tables of worked results,
 * several tests run two routes over the same line and demand equal answers. Positions count from
 * 1, and 0 means not found. A LineWork has to be taken before it is normalised.
 */
#include "convert/classify.h"

#include "convert/line_walks.h"

#include "convert_line_work.h"
#include "random_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace convert {
namespace {

using testing::normalised;
using testing::signature_text;

TEST(ClassOf, GivesEachCharacterItsClass) {
  struct Case {
    std::string characters;
    char code;
  } cases[] = {
      {" ", '0'},
      {"0123456789", '1'},
      {"ABCXYZabcxyz*+(", '2'},
      {"-%~=!", '3'},
      {".", '5'},
      {"/", '6'},
      {"\t),:;\"'#&?@[]_{}|\x7f\x01\x80\x82\xa4\xff", '7'},
  };
  for (const Case& c : cases)
    for (const char ch : c.characters) EXPECT_EQ(class_of(ch), c.code) << int(ch);
  // No character may get class 4, although the codes run up to 7 and class_columns is compared for
  // eight classes further down.
  for (int code = 0; code < 256; ++code) EXPECT_NE(class_of(static_cast<char>(code)), '4');
}

TEST(MarkerChars, OneBitForEachCharacterOfTheSet) {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    // The bit number is the character's place in marker_set, so reordering the set changes the
    // masks but not this test. A one-character view is searched for rather than a C string, so
    // that code 0 is tested like the others.
    const auto at = marker_set.find(c);
    const unsigned expected = at == std::string_view::npos ? 0 : 1U << at;
    EXPECT_EQ(marker_chars(std::string_view(&c, 1)), expected) << "code " << code;
  }
  // A mask tells which characters occur, not their order or number, so it can rule a word out but
  // cannot prove that it is there.
  EXPECT_EQ(marker_chars("-END"), marker_chars("D-NE"));
  EXPECT_EQ(marker_chars("-END"),
            marker_chars("-") | marker_chars("E") | marker_chars("N") | marker_chars("D"));
  // Blank, B, L, W, Y and the lower-case letters have no bit. A word that contains one of them is
  // screened by its remaining characters alone.
  EXPECT_EQ(marker_chars(" BLWYend"), 0);
}

TEST(TakeLine, ClassifiesTheLineAndLeavesSpacesBeyondIt) {
  // The LineWork and the copy both start with longer text, so that a column, a length or a class
  // bit left over from before would show up in the checks below.
  LineWork line = testing::read_line_work("garbage from the previous line, 1-2 x");
  line.raw_line = "2 c flour";
  Str<80> taken = "a longer line taken before";
  take_line(line, taken);
  EXPECT_EQ(taken, "2 c flour");
  EXPECT_EQ(line.signature.length(), 80);
  // "2 c flour" gives 1 0 2 0 22222. Columns past the end of the line hold a space and not '0',
  // the code of a blank inside the line, so a pattern that asks for a 0 cannot match in the
  // padding.
  EXPECT_EQ(line.signature.str(), "102022222" + std::string(71, ' '));
  EXPECT_EQ(line.upper_line.str(), "2 C FLOUR" + std::string(71, ' '));
  // The dash of "1-2" in the previous line was the class 3 column that a stale class column would
  // still report here.
  EXPECT_EQ(find_pattern<"3">(line), 0) << "nothing of the previous line is left";

  LineWork empty = testing::read_line_work(std::string(80, ' '));
  EXPECT_EQ(empty.raw_line, "") << "80 blanks are the empty line";
  EXPECT_EQ(empty.line_length, 0);
  EXPECT_EQ(empty.signature.str(), std::string(80, ' '));

  // By each walk: 80 blanks after a longer line, and 80 columns that are not
  // all blanks.
  for (const LineWalk walk : {LineWalk::bytes, LineWalk::vectors}) {
    if (!platform::processor_has(walk)) continue;
    SCOPED_TRACE(platform::name_of(walk));
    // All 80 columns are filled with letters and a digit first, so that the blank line that
    // follows has something to clear in every column.
    LineWork wide = testing::read_line_work(std::string(79, 'x') + '1');
    wide.raw_line = std::string(80, ' ');
    take_line(wide, walk_by(walk), taken);
    EXPECT_EQ(wide.raw_line, "");
    EXPECT_EQ(taken, "");
    EXPECT_EQ(wide.line_length, 0);
    EXPECT_EQ(wide.columns_of(class_letter), 0);
    EXPECT_EQ(wide.upper_line.str(), std::string(80, ' '));
    // One letter in column 80 is enough to keep the line: its 79 leading blanks stay and are coded
    // '0', where the wholly blank line became empty with a signature of spaces.
    wide.raw_line = std::string(79, ' ') + 'x';
    take_line(wide, walk_by(walk), taken);
    EXPECT_EQ(taken, std::string(79, ' ') + 'x');
    EXPECT_EQ(wide.line_length, 80);
    EXPECT_EQ(wide.signature.str(), std::string(79, '0') + '2');
    EXPECT_EQ(wide.upper_line.str(), std::string(79, ' ') + 'X');
  }
}

// The vector walk of take_line gives the LineWork of the byte walk, whatever
// the line holds and whatever the buffers held before. On a processor
// without AVX2 the test says so and is skipped.
class LineWalks : public ::testing::Test {
protected:
  void SetUp() override {
    if (!platform::processor_has(LineWalk::vectors))
      GTEST_SKIP() << "this processor lacks AVX2: the vector walk is not tested";
  }

  // The line, read into a LineWork that held another line, into a buffer
  // that held the 80 bytes given (beyond the line's end they stay); copy is
  // where it is taken.
  static LineWork taken(std::string_view text, std::string_view beyond, LineWalk walk,
                        Str<80>& copy) {
    // A line of 80 '~' is taken first, which sets the class 3 bit of every column. Then the raw
    // buffer is overwritten behind the string's back and the text is assigned over it, so that a
    // walk reading past the end of the text meets the bytes of beyond. Those must be at least 80,
    // as copy_n reads that many.
    LineWork line;
    line.raw_line = std::string(80, '~');
    take_line(line, walk_by(walk), copy);
    std::copy_n(beyond.data(), 80, line.raw_line.data);
    line.raw_line = text;
    take_line(line, walk_by(walk), copy);
    return line;
  }

  // Fills the whole buffer beyond the line with one character; the string made here goes to the
  // string_view overload and lives until that call returns.
  static void expect_same_walk(std::string_view text, char beyond = '\xff') {
    expect_same_walk(text, std::string(80, beyond));
  }
  static void expect_same_walk(std::string_view text, std::string_view beyond) {
    Str<80> bytes_copy, vectors_copy;
    const LineWork bytes = taken(text, beyond, LineWalk::bytes, bytes_copy);
    const LineWork vectors = taken(text, beyond, LineWalk::vectors, vectors_copy);
    EXPECT_EQ(bytes_copy, bytes.raw_line);
    EXPECT_EQ(vectors_copy, vectors.raw_line);
    testing::expect_same_line_work(vectors, bytes);
    // upper_chars holds the marker characters of the line's upper case.
    EXPECT_EQ(bytes.upper_chars,
              marker_chars(bytes.upper_line.view().substr(0, bytes.raw_line.length())));
  }
};

// The lengths 31, 32, 34, 64, 65, 79 and 80 lie at or next to multiples of 16 and 32 columns,
// where a walk in blocks changes step. The last line is built with an explicit length of 9,
// because a plain literal would end at its NUL.
TEST_F(LineWalks, AgreeOnLines) {
  const std::string lines[] = {
      "",
      "2 c flour",
      "-Begin Recipe Export-",
      "Title: Sunday Lasagna",
      "   Keywords: Holiday, Pies",
      "1/2-1 pound all purpose flour, sifted, plus more for the pan if needed",
      "1 - 1 1/2 Tbsp. butter",
      "---------- SAUCE ----------",
      "DIRECTIONS:",
      "\x83pple pi\x82 m\x83kes 4 servings \xa4\xa5 \x80\x9a\xa7\xa8\xaf\xb0\xff",
      "a\tb\x01\x1a\x7f~[]{}@`_^\\|",
      std::string(31, 'x'),
      std::string(32, 'x'),
      std::string(33, 'x') + "-",
      std::string(64, '1') + "Z",
      std::string(64, '/'),
      std::string(79, ' ') + "x",
      std::string(80, ' '),
      std::string(79, ' '),
      std::string(80, 'q'),
      std::string("2\0c flour", 9),
  };
  for (const std::string& text : lines) {
    SCOPED_TRACE("'" + text + "'");
    // Each of these characters would leave a different trace if it were read as part of the line:
    // a blank, a letter, a digit and two codes above 7Fh.
    for (const char beyond : {'\xff', ' ', 'A', '1', '\x84'}) expect_same_walk(text, beyond);
  }
}

// Every code, at every column of a line and beyond it, in lines that end in
// each of the three steps of the vector walk.
TEST_F(LineWalks, AgreeOnEveryCode) {
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    SCOPED_TRACE("code " + std::to_string(code));
    for (const int length : {1, 17, 32, 33, 48, 49, 64, 65, 79, 80}) {
      // First the whole line is made of the code, then the code stands in one column of an
      // ordinary line at a time. With the same code beyond the end, a walk that takes one column
      // too many finds a character it would count. The ten lengths add up to 468 columns, so each
      // code is compared 478 times.
      expect_same_walk(std::string(static_cast<std::size_t>(length), c), c);
      for (int column = 0; column < length; ++column) {
        std::string text = "1-2 Tbsp: m" + std::string(80, 'a');
        text.resize(static_cast<std::size_t>(length));
        text[static_cast<std::size_t>(column)] = c;
        expect_same_walk(text, c);
      }
    }
  }
}

// Random lines of every length, of any bytes and of pieces of recipe lines,
// with random bytes beyond them in the buffer.
TEST_F(LineWalks, AgreeOnRandomLines) {
  test_support::RandomText random(1);
  for (int round = 0; round < 60; ++round)
    for (std::size_t length = 0; length <= 80; ++length) {
      const std::string text = random.line(length), beyond = random.any_bytes(80);
      SCOPED_TRACE("'" + text + "'");
      expect_same_walk(text, beyond);
    }
}

// The class columns that the byte walk takes 16 columns at a time are those
// taken a column at a time, on random lines of every length.
TEST(TakeClassColumns, AreThoseTakenAColumnAtATime) {
  test_support::RandomText random(2);
  for (int round = 0; round < 60; ++round)
    for (std::size_t length = 0; length <= 80; ++length) {
      LineWork line;
      line.raw_line = random.line(length);
      Str<80> taken;
      take_line(line, walk_by(LineWalk::bytes), taken);
      // The copy keeps the line that was taken but loses its class columns. Without the clearing,
      // the comparison would pass even if take_class_columns_by_column did nothing.
      LineWork by_column = line;
      std::fill(std::begin(by_column.class_columns), std::end(by_column.class_columns), 0);
      take_class_columns_by_column(by_column);
      for (int code = 0; code < 8; ++code)
        EXPECT_TRUE(line.class_columns[code] == by_column.class_columns[code])
            << "class " << code << " of '" << line.raw_line.str() << "'";
    }
}

// The expected outcome of normalise_line for one input; signature is given without its padding.
// space_before_letter is the column of the first blank directly followed by a letter code, which
// need not belong to first_letter: in "x 1.5 c" the first letter is at 1 and that blank at 6.
// range_cut is 5 in the cases where both ends of the range are fractions, 7 for the other ranges
// that are rewritten, and 0 where none is.
struct Shape {
  std::string input, raw, signature;
  int first_digit, first_letter, space_before_letter, range_cut;
  bool ingredient;
};

TEST(NormaliseLine, RewritesShapesAndRecordsPositions) {
  // Some rules the cases show: "2c" at the very end of a line stays glued, as no blank follows it.
  // The point in "1.5" becomes a digit code, while the point of "2." becomes a letter code and so
  // counts as the first letter in column 2. The dash of "1-1/2" is blanked but leaves range_cut at
  // 0, since that is one mixed number. A range that does not start at the first digit, or follows
  // a letter, as in "a 2-3 c", keeps its dash.
  const Shape cases[] = {
      // Glued units.
      {"2c flour", "2 c flour", "102022222", 1, 3, 2, 0, true},
      {"2tb sugar", "2 tb sugar", "1022022222", 1, 3, 2, 0, true},
      {"2c", "2c", "12", 1, 2, 0, 0, false},
      {"1 cup", "1 cup", "10222", 1, 3, 2, 0, true},
      // Points.
      {"1.5 c sugar", "1.5 c sugar", "11102022222", 1, 5, 4, 0, true},
      {"2. Mix well", "2. Mix well", "12022202222", 1, 2, 3, 0, false},
      {"1.5 c 2.5", "1.5 c 2.5", "111020121", 1, 5, 4, 0, true},
      {"x 1.5 c", "x 1.5 c", "2011102", 3, 1, 6, 0, false},
      // Ranges.
      {"1-1/2 c milk", "1 1/2 c milk", "101610202222", 1, 7, 6, 0, true},
      {"2-3 c flour", "2 3 c flour", "10102022222", 1, 5, 4, 7, true},
      {"2 - 3 c flour", "2   3 c flour", "1000102022222", 1, 7, 6, 7, true},
      {"1/2-1 c", "1/2 1 c", "1610102", 1, 7, 6, 7, true},
      {"1/2-3/4 c", "1/2 3/4 c", "161016102", 1, 9, 8, 5, true},
      {"1/2 - 1 c", "1/2   1 c", "161000102", 1, 9, 8, 7, true},
      {"1/2 - 3/4 tsp salt", "1/2   3/4 tsp salt", "161000161022202222", 1, 11, 10, 5, true},
      {"1 - 1 1/2 cups milk", "1   1 1/2 cups milk", "1000101610222202222", 1, 11, 10, 7, true},
      {"1 2-3 c flour", "1 2-3 c flour", "1013102022222", 1, 7, 6, 0, true},
      {"2-lb bag", "2 lb bag", "10220222", 1, 3, 2, 0, true},
      {"a 2-3 c", "a 2-3 c", "2013102", 3, 1, 6, 0, false},
      {"2-3", "2-3", "131", 1, 0, 0, 0, false},
      // Separator lines: the signature keeps the old columns.
      {"---------- SAUCE ----------", "*SAUCE*", "000000000002222200000000000", 0, 12, 11, 0,
       false},
      {"====== = ==========x", "*====== =" + std::string(11, ' ') + "x*",
       "333333030" + std::string(10, '0') + "2", 0, 20, 19, 0, false},
      {"=========", "=========", "333333333", 0, 0, 0, 0, false},
      {" \t--------------x-- ", "*x*", "07000000000000002000", 0, 17, 16, 0, false},
      {"x" + std::string(78, '-') + "x", "*x" + std::string(78, ' '),
       "2" + std::string(78, '0') + "2", 0, 1, 79, 0, false},
      // Tabs and accented letters never count as letters.
      {"2\t\x82tufs", "2\t\x82tufs", "1772222", 1, 4, 0, 0, false},
      {"", "", "", 0, 0, 0, 0, false},
  };
  for (const Shape& c : cases) {
    LinePatterns patterns;
    const LineWork line = normalised(c.input, patterns);
    SCOPED_TRACE("'" + c.input + "'");
    EXPECT_EQ(line.raw_line.str(), c.raw);
    // The length follows the rewritten text and not the signature: "*SAUCE*" has length 7 while
    // its signature still describes the 27 old columns. Code that uses a recorded position on such
    // a raw line reads the wrong column.
    EXPECT_EQ(line.line_length, c.raw.size());
    EXPECT_EQ(signature_text(line), c.signature);
    EXPECT_EQ(line.signature.length(), 80);
    EXPECT_EQ(patterns.first_digit, c.first_digit);
    EXPECT_EQ(patterns.first_letter, c.first_letter);
    EXPECT_EQ(patterns.space_before_letter, c.space_before_letter);
    EXPECT_EQ(patterns.range_cut, c.range_cut);
    // In this table a line counts as an ingredient when its first digit is in column 1 and a blank
    // stands right before its first letter. "2. Mix well" fails because its first letter is the
    // point in column 2 and the blank comes after it. With the second argument true the answer is
    // no for all of them.
    EXPECT_EQ(is_ingredient_line(patterns, false), c.ingredient);
    EXPECT_FALSE(is_ingredient_line(patterns, true));
  }
}

TEST(NormaliseLine, UpperLineFollowsEveryRewrite) {
  LinePatterns patterns;
  LineWork line = normalised("2c flour", patterns);
  EXPECT_EQ(line.upper_line.str(), "2 C FLOUR" + std::string(71, ' '));
  line = normalised("1/2 - 3/4 tsp salt", patterns);
  EXPECT_EQ(line.upper_line.str(), "1/2   3/4 TSP SALT" + std::string(62, ' '));
  line = normalised("---------- Sauce ----------", patterns);
  // After a separator is rewritten the upper line has no padding, unlike the 80 columns expected
  // of the two lines before.
  EXPECT_EQ(line.upper_line.str(), "*SAUCE*");
  line = normalised(" \t---------- Cr\x82me ----------\x01 ", patterns);
  EXPECT_EQ(line.raw_line.str(), "*Cr\x82me*");
  // Blanks, tabs and control characters around the name are dropped with the dashes, and the
  // accented 82h is upper-cased to 90h, so the upper line is not limited to changing a to z.
  EXPECT_EQ(line.upper_line.str(), "*CR\x90ME*");
}

TEST(NormaliseLine, RecordsPatternPositions) {
  // The same LinePatterns is passed for one line after another, so each group of checks has to
  // follow its own call, and a position left from an earlier line would make a later check for 0
  // fail.
  LinePatterns patterns;
  normalised("1 c flour  2 tb - 3", patterns);
  // The signature starts 1 0 2 0, and the first letter followed by a blank is the "c" in column 3.
  EXPECT_EQ(patterns.first_word_end, 3);
  EXPECT_EQ(patterns.pos_103010, 0);

  normalised("2 - lb beef", patterns);
  EXPECT_EQ(patterns.pos_10302, 1);
  normalised("1 - 1 1/2 cups milk", patterns);
  // "103010" is the beginning of "1030101610", so both are recorded at column 1 for this line; a
  // reader of the positions has to test the longer pattern first to tell them apart.
  EXPECT_EQ(patterns.pos_1030101610, 1);
  EXPECT_EQ(patterns.pos_103010, 1);

  // "131610" is cleared when it lies before the first letter away from the
  // first digit; the others keep their positions.
  normalised("1 1-1/2 c", patterns);
  // The signature is 1 0 1 3 1 6 1 0 2: "131610" is found at column 3, before the letter in column
  // 9, but the first digit is in column 1, so the position is dropped. In "a 1-1/2 c" below, the
  // first letter is in column 1 and the 3 is kept.
  EXPECT_EQ(patterns.pos_131610, 0);
  normalised("1/2-3/4 c", patterns);
  EXPECT_EQ(patterns.pos_131610, 0);
  EXPECT_EQ(patterns.pos_16131610, 1);
  normalised("a 1-1/2 c", patterns);
  EXPECT_EQ(patterns.pos_131610, 3);
  normalised("1 2-3 c flour", patterns);
  EXPECT_EQ(patterns.pos_1310, 3);
  // The blank at the end of the input is needed: it supplies the last 0 of "1310", which the
  // padding would not.
  normalised("2 c flour 1-2 ", patterns);
  EXPECT_EQ(patterns.pos_1310, 11);
  EXPECT_EQ(patterns.range_cut, 0);

  // Patterns that end past column 64 once the glued units are separated.
  normalised(std::string(60, '1') + " 2c ", patterns);
  EXPECT_EQ(patterns.first_word_end, 64);
  normalised("2c 3tb " + std::string(52, '1') + "2-3 ", patterns);
  EXPECT_EQ(patterns.pos_1310, 62);
}

// On lines without glued units or points (so that nothing moves a column
// before the ranges), every range position is where a plain search of the
// signature that take_line gives finds its pattern; "131610" is cleared
// before the first letter away from the first digit.
TEST(NormaliseLine, RangePositionsAreThoseOfAPlainSearch) {
  std::vector<std::string> lines = {
      "1 - 1/2 - 3/4 1-2 1/2-3/4 2-lb 1/2 - 1 x",
      "1 - 1 1/2 and 1/2 - 3/4 - 5 1/2 - 1 1/2",
      "a 1-1/2 b 1/2-3/4 c 1/2 - 3/4 d 2 - 3 e 2 - lb",
      "12-3-4 1/2-1-1/2 -1/2 1- 1/ 1/2 -",
      "1 1-1/2 c 1/2-1 c",
      "2-3",
      "-",
      std::string(40, 'x') + " 1-1/2 c 1/2 - 3/4 1 - 1 1/2 1/2-1",
      std::string(63, '-') + "1/2 - 3/4 2-lb",
      "x 1 " + std::string(60, ' ') + "1/2 - 1 1/2",
  };
  // And random lines of digits, blanks, dashes, slashes and letters, of
  // every length.
  std::uint64_t state = 0x5EED;
  // A linear congruential step whose unsigned product wraps at 64 bits. The fixed start value
  // gives the same lines on each run, and the callers use the upper bits of the state, as the low
  // ones repeat with short periods.
  const auto next = [&state] {
    return state = state * 6364136223846793005ull + 1442695040888963407ull;
  };
  for (int i = 0; i < 5000; ++i) {
    // The length is drawn from 0 to 127 and then cut to 80, so about three lines in eight have the
    // full width. The top three bits choose among eight characters, with digit, dash and letter
    // twice as likely as blank and slash.
    std::string text(next() >> 33 & 0x7F, ' ');
    text.resize(std::min<std::size_t>(text.size(), 80));
    for (char& c : text) c = "11 --/xx"[next() >> 61];
    const std::string signature = testing::read_line_work(text).signature.str();
    // Lines with a glued unit are left out: the blank inserted there would shift the later
    // columns, and the recorded positions would no longer match a search of the signature made
    // beforehand.
    if (pos("120", signature) == 0 && pos("1220", signature) == 0) lines.push_back(text);
  }
  struct Position {
    std::string_view codes;
    // A pointer to the member that records this pattern, so that one loop can check all ten
    // positions and can pick out pos_131610 for its exception.
    std::int16_t LinePatterns::*recorded;
  };
  const Position positions[] = {
      {"10302", &LinePatterns::pos_10302},           {"132", &LinePatterns::pos_132},
      {"131610", &LinePatterns::pos_131610},         {"1310", &LinePatterns::pos_1310},
      {"103010", &LinePatterns::pos_103010},         {"161310", &LinePatterns::pos_161310},
      {"16131610", &LinePatterns::pos_16131610},     {"16103010", &LinePatterns::pos_16103010},
      {"1610301610", &LinePatterns::pos_1610301610}, {"1030101610", &LinePatterns::pos_1030101610},
  };
  std::set<std::string_view> seen; // the patterns some line holds
  for (const std::string& text : lines) {
    SCOPED_TRACE("'" + text + "'");
    // The signature comes from a separate reading of the line, since normalise_line blanks dashes
    // in the one it works on and the pattern would be gone.
    const std::string signature = testing::read_line_work(text).signature.str();
    LinePatterns patterns;
    normalised(text, patterns);
    for (const Position& position : positions) {
      int found = pos(position.codes, signature);
      const bool cleared = position.recorded == &LinePatterns::pos_131610 && found != 0 &&
                           found < patterns.first_letter && found != patterns.first_digit;
      if (cleared) found = 0;
      if (found != 0) seen.insert(position.codes);
      EXPECT_EQ(patterns.*position.recorded, found) << position.codes;
    }
  }
  // Guards against a test that passes because nothing was found: each of the ten patterns must
  // have been recorded, not cleared, on at least one line.
  EXPECT_EQ(seen.size(), std::size(positions));
}

// On lines of up to 62 columns the patterns found in 64-bit words, and the
// rewrites made at them, are those found in all 80 columns: random lines of
// every length up to 62.
TEST(NormaliseLine, In64BitsAsIn80Columns) {
  test_support::RandomText random(8);
  // The limit is 62 because normalise_line can insert two blanks, one for a unit of one letter and
  // one for a unit of two, and 62 + 2 still fits the 64 bits.
  for (int round = 0; round < 100; ++round)
    for (std::size_t length = 0; length <= 62; ++length) {
      const std::string text = random.line(length);
      SCOPED_TRACE("'" + text + "'");
      // The copy is made before either call, so both start from the same taken line.
      LineWork in_64 = testing::read_line_work(text), in_80 = in_64;
      LinePatterns patterns_64, patterns_80;
      normalise_line(in_64, patterns_64);
      normalise_line_in_80_columns(in_80, patterns_80);
      testing::expect_same_line_work(in_64, in_80);
      EXPECT_TRUE(patterns_64 == patterns_80);
    }
}

TEST(NormaliseLine, AnInsertionPushesTheLastColumnOut) {
  // With the blank inserted after the 2 the text would need 81 columns. The Z falls off the end of
  // the raw line, the upper line and the signature alike, and line_length stays 80.
  const std::string input = "2c " + std::string(76, 'x') + "Z";
  ASSERT_EQ(input.size(), 80u);
  LinePatterns patterns;
  const LineWork line = normalised(input, patterns);
  EXPECT_EQ(line.raw_line.str(), "2 c " + std::string(76, 'x'));
  EXPECT_EQ(line.line_length, 80);
  EXPECT_EQ(line.upper_line.str(), "2 C " + std::string(76, 'X'));
  EXPECT_EQ(line.signature.str(), "1020" + std::string(76, '2'));
}

TEST(NormaliseLine, BothGluedUnitsOnOneLine) {
  LinePatterns patterns;
  // The two insertions depend on each other: the 3 stands in column 8 of the input and in column 9
  // once "2c" has been separated, so the second blank has to go by the shifted columns.
  const LineWork line = normalised("2c and 3tb x", patterns);
  EXPECT_EQ(line.raw_line.str(), "2 c and 3 tb x");
  EXPECT_EQ(signature_text(line), "10202220102202");
}

// The dash goes when digit, blank, dash, blank, letter comes before any other letter: in "1 2 - lb
// beef" the pattern starts at column 3 and column 5 is blanked. In "beef 2 - lb" a letter comes
// first and the dash stays. Afterwards upper_line and signature still show the dash that raw_line
// has lost.
TEST(ApplyDashFix, BlanksTheDashInRawLineOnly) {
  struct Case {
    std::string input, raw;
  } cases[] = {
      {"2 - lb beef", "2   lb beef"},
      {"1 2 - lb beef", "1 2   lb beef"},
      {"beef 2 - lb", "beef 2 - lb"},
      {"1 c flour", "1 c flour"},
  };
  for (const Case& c : cases) {
    LinePatterns patterns;
    LineWork line = normalised(c.input, patterns);
    const std::string upper = line.upper_line.str(), signature = line.signature.str();
    apply_dash_fix(line, patterns);
    EXPECT_EQ(line.raw_line.str(), c.raw) << c.input;
    EXPECT_EQ(line.upper_line.str(), upper);
    EXPECT_EQ(line.signature.str(), signature);
  }
}

// A pattern's search of all 80 columns and of the first 64 only (for
// signatures of at most 64 columns).
struct PatternSearches {
  std::string_view codes;
  int (*find)(const LineWork&), (*find_in_64)(const LineWork&);
};
// Makes the table entry for one pattern. The view of the codes may be kept because a template
// parameter object of class type has static storage duration.
template <ClassPattern pattern>
constexpr PatternSearches searches = {
    {pattern.codes, pattern.size}, &find_pattern<pattern>, &find_pattern<pattern, std::uint64_t>};

// The class columns follow the signature through every rewrite: a pattern
// read from them is where a plain search of the signature finds it.
TEST(FindPattern, AgreesWithASearchOfTheSignature) {
  std::vector<std::string> lines = {
      "2c flour",
      "1 1/2 c milk",
      "1-1/2 tsp salt",
      "1/2 - 3/4 tsp salt",
      "1 - 1 1/2 cups milk",
      "2tbsp butter 3c sugar 4 lb",
      "1.5 c sugar, 2.5 oz. butter",
      "---------- SAUCE ---------- 1-2 c",
      "====== = ==========x 12",
      "2\t\x82tufs 9c",
      std::string(79, '1') + "c",
      "1c" + std::string(78, 'x'),
      std::string(80, '-'),
      "",
      // 62 columns and two glued units: 64 after normalise_line.
      std::string(50, 'x') + " 1-2 2c 3tb",
      std::string(61, 'x') + " 2c",
      std::string(62, '-') + "1c",
  };
  // And random lines of every length.
  test_support::RandomText random(9);
  for (int round = 0; round < 40; ++round)
    for (std::size_t length = 0; length <= 80; ++length) lines.push_back(random.line(length));
  const PatternSearches patterns[] = {
      searches<"0">,          searches<"1">,          searches<"2">,
      searches<"3">,          searches<"5">,          searches<"6">,
      searches<"7">,          searches<"20">,         searches<"02">,
      searches<"120">,        searches<"1220">,       searches<"151">,
      searches<"10302">,      searches<"132">,        searches<"131610">,
      searches<"1310">,       searches<"103010">,     searches<"16131610">,
      searches<"1610301610">, searches<"1030101610">, searches<"3333333333">,
      searches<"0000000000">, searches<"2222222222">,
  };
  for (const std::string& text : lines) {
    SCOPED_TRACE("'" + text + "'");
    LineWork line = testing::read_line_work(text);
    // Both stages work on the same LineWork: stage 0 checks it as take_line left it, then stage 1
    // normalises it in place and runs the same searches again. The order of the two cannot be
    // swapped.
    for (const int stage : {0, 1}) {
      if (stage == 1) {
        LinePatterns recorded;
        normalise_line(line, recorded);
      }
      for (const auto& pattern : patterns) {
        const int found = pos(pattern.codes, line.signature);
        const char* after = stage == 0 ? "take_line" : "normalise_line";
        EXPECT_EQ(pattern.find(line), found) << pattern.codes << " after " << after;
        // The width is measured anew at each stage because normalising can lengthen a line: one of
        // 64 columns with a glued unit qualifies for the 64-bit search at stage 0 but not at stage
        // 1.
        if (testing::signature_text(line).size() <= 64) {
          EXPECT_EQ(pattern.find_in_64(line), found) << pattern.codes << " in 64 after " << after;
        }
      }
    }
  }
}

// A search of the upper-case text is made only when the line holds every
// character of the word: it finds what a plain search finds.
TEST(FindUpper, AgreesWithASearchOfTheUpperText) {
  // "Tite:" and "Keyords:" lack just a letter that has no marker bit, so the mask lets them
  // through and the search itself has to reject them. "-en d" has all the characters of "-END" but
  // not together. The literal with 88h is split because the "c" after it would be read as one more
  // hex digit.
  const std::string lines[] = {
      "-End Recipe Export-",
      "-Begin Recipe Export-",
      "Title: Apple Pie",
      "   keywords: Pies, Desserts",
      "Directions:",
      "--- INGREDIENTS ---",
      "Serves 6-8",
      "Makes 2 dozen",
      "8 Servings",
      "This makes",
      "\x83pple pi\x82 m\x83kes 4",
      "SERVINGSSERVINGS",
      "-en d",
      "Tite: Apple Pie",
      "Keyords: Pies",
      "Blwy: Directions Directio",
      // Accented letters that upper-case to A-Z.
      "Dir\x88"
      "ctions",
      "S\x88rv\x8bngs and S\x88rv\x88s 4",
      "-\x88nd-",
      "--e-END",
      "-En d -EN -END",
      "Titl\x88:",
      "KEYWORDS KEYWORDS; Keywords:",
      // Markers in the first 64 columns of longer lines, and beyond them.
      std::string(40, ' ') + "-End" + std::string(30, '-'),
      std::string(61, '-') + "-END",
      std::string(70, ' ') + "Keywords:x",
      "",
      std::string(79, ' ') + "x",
  };
  const struct {
    std::string_view word;
    int (*find)(const LineWork&);
    bool (*may_hold)(const LineWork&);
  } words[] = {
      {"-END", &find_upper<"-END">, &may_hold<"-END">},
      {"-BEGIN", &find_upper<"-BEGIN">, &may_hold<"-BEGIN">},
      {"TITLE:", &find_upper<"TITLE:">, &may_hold<"TITLE:">},
      {"KEYWORDS:", &find_upper<"KEYWORDS:">, &may_hold<"KEYWORDS:">},
      {"DIRECTIONS", &find_upper<"DIRECTIONS">, &may_hold<"DIRECTIONS">},
      {"INGREDIENTS", &find_upper<"INGREDIENTS">, &may_hold<"INGREDIENTS">},
      {"SERVINGS", &find_upper<"SERVINGS">, &may_hold<"SERVINGS">},
      {"MAKES ", &find_upper<"MAKES ">, &may_hold<"MAKES ">},
      {"SERVES ", &find_upper<"SERVES ">, &may_hold<"SERVES ">},
  };
  for (const std::string& text : lines) {
    for (const int stage : {0, 1}) {
      // The line is read afresh for each stage, so stage 1 does not build on what stage 0 did.
      LineWork line = testing::read_line_work(text);
      if (stage == 1) {
        LinePatterns patterns;
        normalise_line(line, patterns);
      }
      for (const auto& word : words) {
        const int found = pos(word.word, line.upper_text());
        SCOPED_TRACE(std::string(word.word) + " in '" + text + "', stage " + std::to_string(stage));
        // The search is compared on freshly taken lines. After normalise_line the test asks for
        // less: may_hold must not deny a word that is in the text.
        if (stage == 0) {
          EXPECT_EQ(word.find(line), found);
        }
        // The check goes one way. may_hold may say yes to a line without the word, which costs a
        // search, but a no where the word stands would make a caller skip it.
        if (found > 0) {
          EXPECT_TRUE(word.may_hold(line));
        }
      }
    }
  }
}

TEST(BlankSignature, Is80Spaces) {
  // Spaces are the padding of a signature; 80 '0' codes would instead describe a line of 80 blanks
  // and could match patterns that contain a 0.
  EXPECT_EQ(blank_signature().str(), std::string(80, ' '));
}

} // namespace
} // namespace convert
