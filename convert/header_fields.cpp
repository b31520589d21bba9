#include "convert/header_fields.h"

#include "convert/strings.h"

namespace convert {

namespace {

const CharSet servings_delimiters(" ,-.");

// The label followed by raw_line from the given column on, cut to 80.
void labelled(std::string_view label, const LineWork& line, int from, Str<80>& header_line) {
  header_line = label;
  header_line += copy(line.raw_line, from, line_width);
}

} // namespace

void search_servings(const LineWork& line, Str<8>& servings, bool& servings_found) {
  const std::string_view text = line.upper_text();
  int start = 0;
  // A one-digit number just before the word is found as well as one after it.
  if (const int ps = find_upper<"SERVINGS">(line, text); ps > 0) start = ps > 2 ? ps - 2 : ps;
  if (const int pm = find_upper<"MAKES ">(line, text); pm > 0) start = pm + 6;
  if (const int pv = find_upper<"SERVES ">(line, text); pv > 0) start = pv + 7;
  if (start == 0) return;
  for (int i = start; i <= line.line_length; ++i) {
    if (line.signature.at(i) != class_digit) continue;
    servings = nth_word(1, copy(line.upper_line, i, line_width), servings_delimiters);
    servings_found = true;
    return;
  }
}

void take_title(const LineWork& line, int title_column, Str<80>& title_line) {
  labelled(title_label, line, title_column + 7, title_line);
}

void take_categories(const LineWork& line, int keywords_column, Str<80>& categories_line) {
  labelled(categories_label, line, keywords_column + 10, categories_line);
}

void finish_servings_line(Str<8>& servings, bool servings_found, Str<80>& servings_line) {
  // An empty value (a separator-line rewrite can leave no word at the digit
  // the search found) is no number either.
  if (!servings_found || servings == "0" || servings.empty()) servings = default_servings;
  servings_line += servings.view();
}

} // namespace convert
