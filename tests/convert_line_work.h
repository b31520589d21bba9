// Builds the working copies of a body line as the converter reads it: cut to
// 80 columns, 80 spaces read as the empty line, upper case padded to 80.
#pragma once

#include "convert/classify.h"
#include "convert/line_walks.h"
#include "convert/strings.h"

#include <gtest/gtest.h>

#include <string_view>

namespace convert::testing {

inline LineWork read_line_work(std::string_view text) {
  LineWork line;
  line.raw_line = text;
  Str<80> taken;
  take_line(line, taken);
  return line;
}

// A line after take_line and normalise_line.
inline LineWork normalised(std::string_view text, LinePatterns& patterns) {
  LineWork line = read_line_work(text);
  normalise_line(line, patterns);
  return line;
}

// The signature without the spaces beyond the line's end.
inline std::string_view signature_text(const LineWork& line) {
  std::string_view s = line.signature;
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Expects every working copy of the line to be that of the expected line.
inline void expect_same_line_work(const LineWork& line, const LineWork& expected) {
  EXPECT_EQ(line.raw_line, expected.raw_line);
  EXPECT_EQ(line.line_length, expected.line_length);
  EXPECT_EQ(line.upper_line, expected.upper_line);
  EXPECT_EQ(line.signature, expected.signature);
  EXPECT_EQ(line.upper_chars, expected.upper_chars);
  for (int code = 0; code < 8; ++code)
    EXPECT_TRUE(line.class_columns[code] == expected.class_columns[code]) << "class " << code;
}

} // namespace convert::testing
