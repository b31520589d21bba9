// Finding a word in the upper-case line through the columns of one of its
// letters: one pass over the line gives every place the word can start at,
// and only those are compared. A rare letter leaves few of them.
#pragma once

#include "convert/classify.h"
#include "platform/short_string.h"

#include <cstddef>
#include <string_view>

namespace convert {

// The columns among the first count characters of the text (as far as its
// length) that hold c.
ColumnMask columns_holding(char c, const Str<line_width>& text, std::size_t count);

// The 1-based column of the first occurrence of the word in upper_text (a
// start of line.upper_line), 0 when there is none, where anchors are the
// columns of upper_text that hold the word's character at index anchor.
template <UpperWord word, std::size_t anchor>
int find_upper_at(const LineWork& line, std::string_view upper_text, ColumnMask anchors) {
  constexpr std::size_t size = word.view().size();
  static_assert(anchor < size);
  if (upper_text.size() < size) return 0;
  // The starts that leave the word within upper_text.
  const ColumnMask fitting = (ColumnMask{1} << (upper_text.size() - size + 1)) - 1;
  return first_upper_at<word>(line, (anchors >> anchor) & fitting);
}

// As find_upper<word>(line, upper_text), which upper_text must be a start of
// line.upper_line for; found through the columns of the word's character at
// index anchor.
template <UpperWord word, std::size_t anchor>
int find_upper_through(const LineWork& line, std::string_view upper_text) {
  if (!may_hold<word>(line)) return 0;
  return find_upper_at<word, anchor>(
      line, upper_text, columns_holding(word.text[anchor], line.upper_line, upper_text.size()));
}

} // namespace convert
