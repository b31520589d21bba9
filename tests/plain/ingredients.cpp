#include "tests/plain/ingredients.h"

#include "tests/plain/diagnostics.h"
#include "tests/plain/directions.h"
#include "tests/plain/double_column.h"
#include "tests/plain/plain_line_reader.h"
#include "tests/plain/strings.h"

#include <cstring>
#include <limits>
#include <string>

namespace plain {

namespace {

constexpr std::string_view blank_quantity = "       ";
constexpr std::string_view blank_measure = "  ";
constexpr CharSet word_delimiters{" "};

// Where a row beyond the limit goes: filled like any row, never written.
IngredientEntry dropped_row;

// Deletes the first blank of every pair of blanks in a row, so each run of
// blanks becomes one; in one pass, as the text is mostly padding.
template <int N> void collapse_blanks(Str<N>& text) {
  int kept = 0;
  for (int i = 1; i <= text.length(); ++i)
    if (text.at(i) != ' ' || text.at(i + 1) != ' ') text.data[kept++] = text.at(i);
  text.len = static_cast<std::uint8_t>(kept);
}

// text := lead, a space, the measure, a space and the old text.
void prefix_text(std::string_view lead, std::string_view measure, Str<255>& text) {
  Str<255> joined = lead;
  joined += ' ';
  joined += measure;
  joined += ' ';
  joined += text.view();
  text = joined;
}

// A range or count pattern that applies: it lies before the first letter
// and starts at the first number.
bool starts_quantity(int position, int first_letter, int first_number) {
  return position > 0 && position < first_letter && position == first_number;
}

Str<14> lookup_key(std::string_view words, int number) {
  return extend_right_blank(nth_word(static_cast<std::uint8_t>(number), words, word_delimiters),
                            measure_name_width);
}

struct Lookup {
  Str<2> measure{blank_measure};
  bool unit_found = false;
  bool second_unit_found = false;
};

// Keys are always 14 characters; a compare of that fixed width stays inline.
bool same_key(const Str<14>& key, const Str<14>& name) {
  return name.len == 14 && key.len == 14 && std::memcmp(key.data, name.data, 14) == 0;
}

Lookup look_up_measure(const LineWork& line, const LinePatterns& patterns,
                       const MeasureTable& table) {
  const std::string_view words = copy(line.upper_line, patterns.first_letter, 255);
  const Str<14> first = lookup_key(words, 1);
  const Str<14> second = lookup_key(words, 2);
  Lookup found;
  for (int i = 0; i < table.measure_count; ++i) {
    const MeasureEntry& entry = table.entries[i];
    if (same_key(second, entry.name)) found.second_unit_found = true;
    if (same_key(first, entry.name)) {
      found.unit_found = true;
      found.measure = entry.code;
    }
  }
  return found;
}

// Positions in the quantity's signature of the patterns of a count followed
// by a size ("2 16 oz cans"); all absent on a line that holds a range.
struct CountPatterns {
  int q1 = 0, p101 = 0, p1010161 = 0, p1013161 = 0, p1011 = 0, p103011 = 0;
};

CountPatterns find_count_patterns(std::string_view quantity_sign, const LinePatterns& p) {
  const bool range_seen = p.pos_132 || p.pos_131610 || p.pos_1310 || p.pos_161310 ||
                          p.pos_16131610 || p.pos_16103010 || p.pos_1610301610;
  if (range_seen) return {};
  return {pos("1", quantity_sign),       pos("101", quantity_sign),  pos("1010161", quantity_sign),
          pos("1013161", quantity_sign), pos("1011", quantity_sign), pos("103011", quantity_sign)};
}

bool is_range(const LinePatterns& p, bool second_unit_found) {
  const auto starts = [&](int position) {
    return starts_quantity(position, p.first_letter, p.first_digit);
  };
  return starts(p.pos_1310) || starts(p.pos_161310) || starts(p.pos_16131610) ||
         starts(p.pos_16103010) || starts(p.pos_1610301610) ||
         (starts(p.pos_103010) && !second_unit_found);
}

bool is_count_and_size(const CountPatterns& c, int first_letter) {
  const auto starts = [&](int position) { return starts_quantity(position, first_letter, c.q1); };
  return starts(c.p101) || starts(c.p1010161) || starts(c.p1011) || starts(c.p103011) ||
         starts(c.p1013161);
}

} // namespace

void read_measure_table(platform::TextFile& measure_file, MeasureTable& table) {
  table.measure_count = 0;
  LineReader reader(measure_file);
  Str<16> line;
  while (reader.next_line(line)) {
    if (table.measure_count == max_measures) continue;
    MeasureEntry& entry = table.entries[table.measure_count++];
    entry.name = copy(line, 1, measure_name_width);
    entry.code = extend_right_blank(copy(line, measure_name_width + 1, 2), 2);
  }
}

IngredientEntry& add_ingredient_row(RecipeBuffer& recipe, std::int32_t recipe_number) {
  const auto number = static_cast<std::int16_t>(recipe.ingredient_count + 1);
  IngredientEntry* row = &dropped_row;
  if (number <= max_ingredients) {
    recipe.ingredient_count = number;
    row = &recipe.ingredient(number);
  } else if (!recipe.truncation_reported) {
    // The line being parsed keeps its own text: the marker goes into row 90.
    Str<80> marker_line;
    std::int16_t marker_length = 0;
    report_too_many_ingredients(recipe, recipe_number, number, recipe.ingredient_count,
                                marker_length, marker_line);
    IngredientEntry& last = recipe.ingredient(max_ingredients);
    last.quantity = blank_quantity;
    last.measure = blank_measure;
    last.text = trim_blanks(marker_line);
  }
  row->quantity = blank_quantity;
  row->measure = blank_measure;
  row->text = "";
  return *row;
}

void add_ingredient_text(RecipeBuffer& recipe, IngredientEntry& row, std::string_view text,
                         std::int32_t recipe_number) {
  Str<255> head, rest;
  split_at_width(text, head, rest, ingredient_text_width, false);
  row.text = head;
  while (!rest.empty()) {
    IngredientEntry& continuation = add_ingredient_row(recipe, recipe_number);
    Str<255> continued = "-";
    continued += rest;
    split_at_width(continued, head, rest, ingredient_text_width, false);
    continuation.text = head;
  }
}

void parse_ingredient_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                           const MeasureTable& table, std::int32_t recipe_number) {
  apply_dash_fix(line, patterns);
  if (recipe.pending_count > 0) move_pending_lines(recipe, recipe_number);
  IngredientEntry& row = add_ingredient_row(recipe, recipe_number);

  // The quantity: from the first digit to the blank before the first letter.
  const int quantity_width = patterns.space_before_letter - patterns.first_digit;
  Str<15> quantity_text = copy(line.raw_line, patterns.first_digit, quantity_width);
  Str<15> quantity_sign = copy(line.signature, patterns.first_digit, quantity_width);
  for (int at = pos("  ", quantity_text); at > 0; at = pos("  ", quantity_text)) {
    del(quantity_text, at, 1);
    del(quantity_sign, at, 1);
  }
  const Str<255> trimmed_quantity = trim_blanks(quantity_text);
  if (trimmed_quantity.length() >= 8) recipe.long_quantity_width = trimmed_quantity.length();
  row.quantity = extend_left_blank(Str<7>(trimmed_quantity), 7);
  const CountPatterns count = find_count_patterns(quantity_sign, patterns);

  const Lookup lookup = look_up_measure(line, patterns, table);
  row.measure = lookup.measure;
  bool unit_found = lookup.unit_found;
  // The count stops at its limit rather than wrap round to 1 in a huge recipe.
  if (unit_found && recipe.measured_lines < std::numeric_limits<std::int16_t>::max() &&
      ++recipe.measured_lines == 1)
    detect_split_column(line, patterns, recipe);

  // Without a table entry for T, a lower-case t is the teaspoon.
  const std::string_view after_quantity = copy(line.raw_line, patterns.first_letter, 2);
  if (!unit_found && (after_quantity == "t." || after_quantity == "t ")) {
    row.measure = "ts";
    unit_found = true;
  }

  // The text: after the measure word, or from the first letter.
  int text_start = patterns.first_letter;
  if (unit_found) {
    text_start = patterns.first_word_end + 2;
  } else {
    row.measure = blank_measure;
  }
  Str<255> text = run_of_char(' ', line_width);
  const std::string_view rest_of_line =
      copy(line.raw_line, text_start, line.line_length - text_start + 1);
  for (int i = 0; i < static_cast<int>(rest_of_line.size()); ++i) text.put(i + 1, rest_of_line[i]);

  if (is_range(patterns, lookup.second_unit_found)) {
    int cut = patterns.range_cut;
    std::string_view upper_bound = copy(row.quantity, cut, 7);
    if (patterns.pos_1030101610 > 0) {
      cut = 3;
      upper_bound = copy(line.raw_line, patterns.pos_1030101610 + 4, 5);
    }
    prefix_text("To " + std::string(upper_bound), row.measure, text);
    row.quantity = extend_left_blank(trim_blanks(copy(row.quantity, 1, cut - 1)), 7);
  }

  if (lookup.second_unit_found && is_count_and_size(count, patterns.first_letter)) {
    const Str<255> whole = trim_blanks(row.quantity);
    prefix_text(copy(whole, 2, whole.length()), row.measure, text);
    row.quantity = extend_left_blank(copy(whole, 1, 1), 7);
    row.measure = blank_measure;
  }

  collapse_blanks(text);
  add_ingredient_text(recipe, row, trim_blanks(text), recipe_number);
  recipe.as_ingredient = false;
  recipe.pending_count = 0;
}

} // namespace plain
