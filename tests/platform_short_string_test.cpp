// Short strings at the edges the converter relies on: positions and counts
// outside the string, empty strings, and results cut at the capacity.
#include "platform/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(ShortString, AssignAndAppendCutAtTheCapacity) {
  Str<5> s = "abcdefg";
  EXPECT_EQ(s, "abcde");
  s = "ab";
  s += "cdefg";
  EXPECT_EQ(s, "abcde");
  // Appending to a full string changes nothing.
  s += 'x';
  EXPECT_EQ(s, "abcde");
  Str<5> empty = "";
  EXPECT_TRUE(empty.empty());
  empty += "";
  EXPECT_EQ(empty.length(), 0);
  // Converting from a larger capacity cuts in the same way as assigning a literal.
  const Str<3> from_longer = Str<8>("12345678");
  EXPECT_EQ(from_longer, "123");
}

TEST(ShortString, PositionsOutsideTheStringReadAsNulAndAreNotWritten) {
  Str<5> s = "abc";
  // Positions count from 1. The list covers both sides of the string: below it, past its length
  // but within the capacity (4, 5), and past the capacity (6).
  for (const int at : {-1, 0, 4, 5, 6}) {
    EXPECT_EQ(s.at(at), '\0') << at;
    s.put(at, 'z');
  }
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(s.at(1), 'a');
  EXPECT_EQ(s.at(3), 'c');
}

TEST(ShortString, SetLengthGrowsWithBlanksAndClamps) {
  Str<5> s = "abc";
  s.set_length(1);
  EXPECT_EQ(s, "a");
  // Growing fills with blanks, so the old "bc" does not come back. Lengths outside 0 to 5 are
  // clamped.
  s.set_length(4);
  EXPECT_EQ(s, "a   ");
  s.set_length(9);
  EXPECT_EQ(s, "a    ");
  s.set_length(-2);
  EXPECT_EQ(s, "");
}

// The result counts from 1, and 0 means not found. An empty needle is never found, unlike with
// std::string::find.
TEST(ShortString, Pos) {
  const struct {
    std::string needle, text;
    int at;
  } cases[] = {
      {"b", "abc", 2}, {"c", "abc", 3}, {"abc", "abc", 1},   {"abcd", "abc", 0}, {"", "abc", 0},
      {"", "", 0},     {"a", "", 0},    {"  ", "a  b  ", 2}, {"x", "abc", 0},    {"bc", "abc", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pos(c.needle, c.text), c.at) << c.needle << " in " << c.text;
}

// The count runs from the index even when that lies before the string: index -1 with count 4
// covers positions -1 to 2, which leaves "ab".
TEST(ShortString, Copy) {
  const struct {
    int index, count;
    std::string part;
  } cases[] = {
      {1, 3, "abc"}, {2, 2, "bc"}, {1, 9, "abcde"}, {5, 1, "e"}, {5, 9, "e"},
      {6, 1, ""},    {9, 1, ""},   {1, 0, ""},      {1, -1, ""}, {0, 2, "a"},
      {-1, 4, "ab"}, {-5, 3, ""},  {3, 255, "cde"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(copy("abcde", c.index, c.count), c.part) << c.index << "," << c.count;
  EXPECT_EQ(copy("", 1, 1), "");
}

// Unlike copy, an index below 1 deletes nothing, even if the count would reach into the string.
TEST(ShortString, Del) {
  const struct {
    int index, count;
    std::string left;
  } cases[] = {
      {1, 1, "bcde"},  {2, 2, "ade"},   {5, 1, "abcd"},   {4, 9, "abc"},   {1, 5, ""},
      {6, 1, "abcde"}, {0, 2, "abcde"}, {-1, 2, "abcde"}, {2, 0, "abcde"}, {2, -1, "abcde"},
  };
  for (const auto& c : cases) {
    Str<5> s = "abcde";
    del(s, c.index, c.count);
    EXPECT_EQ(s, c.left) << c.index << "," << c.count;
  }
  Str<5> empty;
  del(empty, 1, 1);
  EXPECT_EQ(empty, "");
}

// The index is clamped to the string, then the result is cut: "XYZ" into "abcd" at 2 gives
// "aXYZbcd", kept as "aXYZb".
TEST(ShortString, InsertCutsAtTheCapacity) {
  const struct {
    std::string into, text;
    int index;
    std::string result;
  } cases[] = {
      {"abc", "X", 1, "Xabc"},
      {"abc", "X", 2, "aXbc"},
      {"abc", "X", 4, "abcX"},
      {"abc", "X", 9, "abcX"},
      {"abc", "X", 0, "Xabc"},
      {"abc", "X", -3, "Xabc"},
      {"", "XY", 1, "XY"},
      {"abc", "", 2, "abc"},
      {"abcde", "X", 3, "abXcd"},
      {"abcde", "X", 6, "abcde"},
      {"abcd", "XYZ", 2, "aXYZb"},
      {"ab", "XYZW", 2, "aXYZW"},
      {"abcde", "XYZWV", 1, "XYZWV"},
  };
  for (const auto& c : cases) {
    Str<5> s(c.into);
    insert(c.text, s, c.index);
    EXPECT_EQ(s, c.result) << c.text << " into " << c.into << " at " << c.index;
  }
  Str<5> self = "abc";
  // The inserted view points into the string being changed, so its characters must survive the
  // shifting.
  insert(self.view().substr(1, 2), self, 1);
  EXPECT_EQ(self, "bcabc") << "a part of the string itself";
}

TEST(ShortString, Repeated) {
  EXPECT_EQ((repeated<5>('x', 3)), "xxx");
  EXPECT_EQ((repeated<5>('x', 9)), "xxxxx");
  EXPECT_EQ((repeated<5>('x', 0)), "");
  EXPECT_EQ((repeated<5>('x', -1)), "");
  // Without a stated capacity the limit is 255.
  EXPECT_EQ(repeated('-', 300).length(), 255);
}

} // namespace
} // namespace platform
