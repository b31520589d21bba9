#include "convert/ingredients.h"

#include "convert/diagnostics.h"
#include "convert/directions.h"
#include "convert/double_column.h"
#include "convert/strings.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <limits>
#include <string>

namespace convert {

namespace {

constexpr Str<quantity_width> blank_quantity = repeated<quantity_width>(' ', quantity_width);
constexpr std::string_view blank_measure = "  ";

// Where a row beyond the limit goes: filled like any row, never written.
IngredientEntry dropped_row;

// The index of the first blank of the text's first pair of blanks; the
// length when there is none. Read 16 pairs at a time where the buffer allows.
template <int N> int first_blank_pair(const Str<N>& text) {
  const int length = text.length();
  int at = 0;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  const auto blanks_at = [&](int from) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data + from)),
                          blank);
  };
  for (; at + 1 + 16 <= N && at + 1 < length; at += 16) {
    auto pairs =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(blanks_at(at), blanks_at(at + 1))));
    if (const int within = length - 1 - at; within < 16) pairs &= (1u << within) - 1; // in the text
    if (pairs != 0) return at + std::countr_zero(pairs);
  }
#endif
  for (; at + 1 < length; ++at)
    if (text.data[at] == ' ' && text.data[at + 1] == ' ') return at;
  return length;
}

// Deletes the first blank of every pair of blanks in a row, so each run of
// blanks becomes one; in one pass from the first pair.
template <int N> void collapse_blanks(Str<N>& text) {
  const int length = text.length();
  int kept = first_blank_pair(text); // never beyond i, so what is still to be read stays
  for (int i = kept; i < length; ++i)
    if (text.data[i] != ' ' || i + 1 == length || text.data[i + 1] != ' ')
      text.data[kept++] = text.data[i];
  text.len = static_cast<std::uint8_t>(kept);
}

// The text right-aligned in the quantity column; a text as wide as the
// column or wider gives its first characters.
Str<quantity_width> right_aligned(std::string_view text) {
  if (text.size() >= quantity_width) return Str<quantity_width>(text);
  Str<quantity_width> quantity;
  quantity.len = quantity_width;
  const auto blanks = static_cast<std::ptrdiff_t>(quantity_width - text.size());
  std::fill_n(quantity.data, blanks, ' ');
  std::copy(text.begin(), text.end(), quantity.data + blanks);
  return quantity;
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

// A word cut or padded with blanks to 14 characters, as the table's names are.
struct LookupKey {
  char text[measure_name_width];
  explicit LookupKey(std::string_view word) {
    word = word.substr(0, measure_name_width);
    std::memset(text, ' ', measure_name_width);
    std::copy(word.begin(), word.end(), text);
  }
  std::string_view view() const { return {text, measure_name_width}; }
};

// The next blank-delimited word of the text from at on; at moves past it.
std::string_view next_word(std::string_view text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t start = at;
  while (at < text.size() && text[at] != ' ') ++at;
  return text.substr(start, at - start);
}

struct Lookup {
  Str<2> measure{blank_measure};
  bool unit_found = false;
  bool second_unit_found = false;
};

Lookup look_up_measure(const LineWork& line, const LinePatterns& patterns,
                       const MeasureTable& table) {
  const std::string_view words = copy(line.upper_line, patterns.first_letter, 255);
  std::size_t at = 0;
  const LookupKey first(next_word(words, at)), second(next_word(words, at));
  Lookup found;
  if (const MeasureEntry* entry = find_measure(table, first.view())) {
    found.unit_found = true;
    found.measure = entry->code;
  }
  found.second_unit_found = find_measure(table, second.view()) != nullptr;
  return found;
}

// The first slot of a name's probe sequence.
int index_slot(std::string_view name) {
  std::uint64_t head = 0, tail = 0;
  std::memcpy(&head, name.data(), 8);
  std::memcpy(&tail, name.data() + measure_name_width - 8, 8);
  const std::uint64_t mixed = head * 0x9E3779B97F4A7C15ull ^ tail * 0xC2B2AE3D27D4EB4Full;
  return static_cast<int>(mixed >> 56) % MeasureTable::index_size;
}

// Whether an indexed entry (its name is 14 characters) has the name.
bool has_name(const MeasureEntry& entry, std::string_view name) {
  return std::memcmp(entry.name.data, name.data(), measure_name_width) == 0;
}

// The slot that holds the name (of 14 characters), or the free slot where it
// would go.
int find_slot(const MeasureTable& table, std::string_view name) {
  int slot = index_slot(name);
  while (table.index[slot] != 0 && !has_name(table.entries[table.index[slot] - 1], name))
    slot = (slot + 1) % MeasureTable::index_size;
  return slot;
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

void add_measure(MeasureTable& table, std::string_view name, std::string_view code) {
  if (table.measure_count == max_measures) return;
  MeasureEntry& entry = table.entries[table.measure_count++];
  entry.name = name;
  entry.code = code;
  if (entry.name.length() == measure_name_width)
    table.index[find_slot(table, entry.name)] = static_cast<std::uint8_t>(table.measure_count);
}

const MeasureEntry* find_measure(const MeasureTable& table, std::string_view key) {
  const int number = table.index[find_slot(table, key)];
  return number == 0 ? nullptr : &table.entries[number - 1];
}

void read_measure_table(platform::TextFile& measure_file, MeasureTable& table) {
  table = MeasureTable{};
  while (!platform::at_eof(measure_file)) {
    Str<16> line;
    platform::read_line(measure_file, line);
    add_measure(table, copy(line, 1, measure_name_width),
                extend_right_blank(copy(line, measure_name_width + 1, 2), 2));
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
  TextParts parts = split_at_width(text, ingredient_text_width);
  row.text = parts.head;
  Str<255> continued; // parts then views of it
  while (!parts.tail.empty()) {
    IngredientEntry& continuation = add_ingredient_row(recipe, recipe_number);
    Str<255> next = "-";
    next += parts.tail;
    continued = next;
    parts = split_at_width(continued, ingredient_text_width);
    continuation.text = parts.head;
  }
}

void parse_ingredient_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                           const MeasureTable& table, std::int32_t recipe_number) {
  apply_dash_fix(line, patterns);
  if (recipe.pending_count > 0) move_pending_lines(recipe, recipe_number);
  IngredientEntry& row = add_ingredient_row(recipe, recipe_number);

  // The quantity: from the first digit to the blank before the first letter.
  const int quantity_columns = patterns.space_before_letter - patterns.first_digit;
  Str<15> quantity_text = copy(line.raw_line, patterns.first_digit, quantity_columns);
  Str<15> quantity_sign = copy(line.signature, patterns.first_digit, quantity_columns);
  for (int at = pos("  ", quantity_text); at > 0; at = pos("  ", quantity_text)) {
    del(quantity_text, at, 1);
    del(quantity_sign, at, 1);
  }
  const std::string_view trimmed_quantity = trim_blanks(quantity_text);
  if (trimmed_quantity.size() > quantity_width)
    recipe.long_quantity_width = static_cast<std::int16_t>(trimmed_quantity.size());
  row.quantity = right_aligned(trimmed_quantity);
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
  // (Blanks at its end go with the collapse and the trim below.)
  Str<255> text = copy(line.raw_line, text_start, line.line_length - text_start + 1);

  if (is_range(patterns, lookup.second_unit_found)) {
    int cut = patterns.range_cut;
    std::string_view upper_bound = copy(row.quantity, cut, quantity_width);
    if (patterns.pos_1030101610 > 0) {
      cut = 3;
      upper_bound = copy(line.raw_line, patterns.pos_1030101610 + 4, 5);
    }
    prefix_text("To " + std::string(upper_bound), row.measure, text);
    row.quantity = right_aligned(trim_blanks(copy(row.quantity, 1, cut - 1)));
  }

  if (lookup.second_unit_found && is_count_and_size(count, patterns.first_letter)) {
    const Str<255> whole = trim_blanks(row.quantity);
    prefix_text(copy(whole, 2, whole.length()), row.measure, text);
    row.quantity = right_aligned(copy(whole, 1, 1));
    row.measure = blank_measure;
  }

  collapse_blanks(text);
  add_ingredient_text(recipe, row, trim_blanks(text), recipe_number);
  recipe.as_ingredient = false;
  recipe.pending_count = 0;
}

} // namespace convert
