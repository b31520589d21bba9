#include "convert/ingredients.h"

#include "convert/columns.h"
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

namespace convert {

namespace {

constexpr Str<quantity_width> blank_quantity = repeated<quantity_width>(' ', quantity_width);
constexpr Str<2> blank_measure = repeated<2>(' ', 2);

// Where a row beyond the limit goes: filled like any row, never written.
IngredientEntry dropped_row;

// The index in the buffer of the first blank of the first pair of blanks in
// its characters from index `from` to the length; the length when there is
// none. Reads 16 pairs at a time where the buffer allows.
template <int N> int first_blank_pair(const char (&buffer)[N], int from, int length) {
  int at = from;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  const auto blanks_at = [&](int start) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + start)), blank);
  };
  for (; at + 1 + 16 <= N && at + 1 < length; at += 16) {
    auto pairs =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(blanks_at(at), blanks_at(at + 1))));
    if (const int within = length - 1 - at; within < 16) pairs &= (1u << within) - 1; // in the text
    if (pairs != 0) return at + std::countr_zero(pairs);
  }
#endif
  return first_blank_pair_by_column(buffer, at, length);
}

// Copies the text to `to` (which may be the text itself) without the first
// blank of every pair of blanks in a row, so each run of blanks becomes one;
// returns the length copied.
int copy_collapsed(std::string_view text, char* to) {
  if (text.empty()) return 0;
  const std::size_t last = text.size() - 1;
  int kept = 0; // never beyond i, so what is still to be read stays
  for (std::size_t i = 0; i < last; ++i) {
    const char c = text[i];
    to[kept] = c; // written always, kept unless a blank follows
    kept += !(c == ' ' && text[i + 1] == ' ');
  }
  to[kept++] = text[last];
  return kept;
}

// Collapses the runs of blanks in place, from the first pair on.
template <int N> void collapse_blanks(Str<N>& text) {
  const int first_pair = first_blank_pair(text.data, 0, text.length());
  text.len = static_cast<std::uint8_t>(
      first_pair + copy_collapsed(text.view().substr(first_pair), text.data + first_pair));
}

// The offset in the text (a view of the line) of the first blank of its
// first pair of blanks; the text's size when it has none.
std::size_t first_pair_in(const Str<line_width>& line, std::string_view text) {
  if (text.size() < 2) return text.size(); // (an empty text need not lie in the line)
  const auto start = static_cast<int>(text.data() - line.data);
  const int end = start + static_cast<int>(text.size());
  return static_cast<std::size_t>(first_blank_pair(line.data, start, end) - start);
}

// The text right-aligned in the quantity column; a text as wide as the
// column or wider gives its first characters.
Str<quantity_width> right_aligned(std::string_view text) {
  const std::size_t shown = std::min<std::size_t>(text.size(), quantity_width);
  const std::size_t blanks = quantity_width - shown;
  Str<quantity_width> quantity;
  quantity.len = quantity_width;
  std::memset(quantity.data, ' ', quantity_width);
  for (std::size_t i = 0; i < shown; ++i) quantity.data[blanks + i] = text[i];
  return quantity;
}

// The quantity's columns of the line (their first one a digit) read in one
// 8-byte word, where they are at most 8 and the line has 8 columns from
// their start and they hold no pair of blanks (which the collapse would
// change): the row's right-aligned quantity made in a register and stored at
// once, and the length of the trimmed quantity; 0 (the row untouched) when
// the word cannot tell.
std::size_t quantity_in_one_word(const Str<line_width>& line, std::string_view columns,
                                 Str<quantity_width>& quantity) {
  static_assert(sizeof(Str<quantity_width>) == 8 && quantity_width == 7);
  if constexpr (std::endian::native != std::endian::little) return 0;
  const auto at = reinterpret_cast<std::uintptr_t>(columns.data()) -
                  reinterpret_cast<std::uintptr_t>(line.data); // (wraps round below the line)
  if (columns.empty() || columns.size() > 8 || at > line_width - 8) return 0;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu, high = ~low7, ones = 0x0101010101010101u;
  std::uint64_t chars = 0;
  std::memcpy(&chars, columns.data(), 8);
  const unsigned column_bits = 8 * static_cast<unsigned>(columns.size());
  const std::uint64_t in_columns =
      column_bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << column_bits) - 1;
  // The high bit of each byte that is a blank; of each that is a code of 32
  // or below (trim_blanks's blanks).
  const std::uint64_t x = chars ^ (ones * ' ');
  const std::uint64_t blank = ~(((x & low7) + low7) | x | low7);
  const std::uint64_t trimmed = ~(((chars | high) - ones * 33) | chars) & high;
  if ((blank & (blank >> 8) & in_columns) != 0 || (trimmed & 0x80u) != 0) return 0;
  const std::uint64_t kept = ~trimmed & high & in_columns; // the last one ends the quantity
  const auto size = static_cast<std::size_t>((63 - std::countl_zero(kept)) / 8 + 1);
  const unsigned shown_bits =
      8 * static_cast<unsigned>(std::min<std::size_t>(size, quantity_width));
  constexpr std::uint64_t blank_row = (ones * ' ' & ~std::uint64_t{0xFF}) | quantity_width;
  const std::uint64_t text = chars & ((std::uint64_t{1} << shown_bits) - 1);
  // Stored as a word through a type that may alias the row: a Str temporary,
  // or a copy from a local word, would take a local's address and cost the
  // caller a stack guard.
  using UnalignedWord [[gnu::aligned(1), gnu::may_alias]] = std::uint64_t;
  *reinterpret_cast<UnalignedWord*>(&quantity) =
      (blank_row & ~(~std::uint64_t{0} << (64 - shown_bits))) | text << (64 - shown_bits);
  return size;
}

// The quantity's columns with their runs of blanks collapsed, trimmed and
// right-aligned into the row; gives the trimmed length. Out of line, with
// its buffer: quantity_in_one_word takes most quantities.
[[gnu::noinline]] std::size_t collapsed_quantity(std::string_view columns,
                                                 Str<quantity_width>& quantity) {
  Str<15> collapsed;
  collapsed.len = static_cast<std::uint8_t>(copy_collapsed(columns, collapsed.data));
  const std::string_view trimmed = trim_blanks(collapsed);
  quantity = right_aligned(trimmed);
  return trimmed.size();
}

// A lead into led: its head and its number (a few characters each, copied
// one at a time), then the row's measure between blanks; then the text (a
// view of the line). The lead is at most 14 characters and the text 80, so
// nothing reaches led's capacity.
void put_led_text(Str<255>& led, std::string_view head, std::string_view number,
                  const Str<2>& measure, std::string_view text) {
  char* out = led.data;
  for (const char c : head) *out++ = c;
  for (const char c : number) *out++ = c;
  *out++ = ' ';
  // Both its characters, then the end after its length: what lies past it
  // is written over.
  std::memcpy(out, measure.data, sizeof measure.data);
  out += measure.length();
  *out++ = ' ';
  led.len = static_cast<std::uint8_t>(out - led.data);
  led += text;
}

// The column at which a range or count pattern that applies starts: the
// first number, when it lies before the first letter; -1 (no pattern's
// column) otherwise.
int quantity_start(int first_number, int first_letter) {
  return first_number > 0 && first_number < first_letter ? first_number : -1;
}

// A word (a view of the line) cut or padded with blanks to 14 characters,
// as the table's names are.
struct LookupKey {
  char text[measure_name_width];
  LookupKey(std::string_view word) {
    std::memset(text, ' ', measure_name_width);
    std::copy_n(word.begin(), std::min<std::size_t>(word.size(), measure_name_width), text);
  }
  std::string_view view() const { return {text, measure_name_width}; }
};

// The lowest index of the set from the index on (of at most 80).
int lowest_from(std::uint64_t set, int from) {
  return std::countr_zero(set & (~std::uint64_t{0} << from));
}
int lowest_from(ColumnMask set, int from) {
  const auto low = static_cast<std::uint64_t>(set), high = static_cast<std::uint64_t>(set >> 64);
  if (from < 64) {
    if (const std::uint64_t at_from = low & (~std::uint64_t{0} << from); at_from != 0)
      return std::countr_zero(at_from);
    return 64 + std::countr_zero(high);
  }
  return 64 + std::countr_zero(high & (~std::uint64_t{0} << (from - 64)));
}

// The first two words of upper_text() from the index on, where blanks are
// the columns of the text of that size that hold blanks.
template <typename Word>
Words words_from(const LineWork& line, Word blanks, std::size_t size, int from) {
  const Word beyond = ~((Word{1} << size) - 1);
  const Word starts = ~blanks, ends = blanks | beyond; // both hold every index beyond
  const int first_start = lowest_from(starts, from);
  const int first_end = lowest_from(ends, first_start);
  const int second_start = lowest_from(starts, first_end);
  const int second_end = lowest_from(ends, second_start);
  const auto word = [&](int start, int end) {
    return std::string_view(line.upper_line.data + start, static_cast<std::size_t>(end - start));
  };
  return {word(first_start, first_end), word(second_start, second_end)};
}

// The index from which the words are read: the first letter's.
int words_start(const LinePatterns& patterns) {
  return std::max<int>(patterns.first_letter, 1) - 1;
}

// The first two words of upper_text() from the index on, its blanks read
// from the text itself.
Words words_of_text(const LineWork& line, int from) {
  const std::size_t size = line.upper_text().size();
  return words_from(line, columns_holding(' ', line.upper_line, size), size, from);
}

// The blanks of upper_text() are the signature's blank columns and the blank
// after the line, except on a separator line, whose text was rewritten after
// its signature was made. A line of up to 62 columns has them, and every
// index the words can reach, in 64 bits.
Words first_two_words(const LineWork& line, const LinePatterns& patterns) {
  const int from = words_start(patterns);
  const std::size_t size = line.upper_text().size();
  const ColumnMask signature_blanks = line.columns_of(class_blank);
  if (patterns.pos_3333333333 != 0) return words_of_text(line, from);
  if (line.line_length <= 62)
    return words_from(
        line, static_cast<std::uint64_t>(signature_blanks) | std::uint64_t{1} << line.line_length,
        size, from);
  const ColumnMask after_line =
      line.line_length < line_width ? ColumnMask{1} << line.line_length : 0;
  return words_from(line, signature_blanks | after_line, size, from);
}

// The entry of the first word after the quantity, and whether the second
// word has one.
struct Lookup {
  const MeasureEntry* unit = nullptr;
  bool second_unit_found = false;
};

// Whether an indexed name may be the key of the (blank-free) word: such a
// name starts with the word's first character (a blank for the empty word)
// and has its first blank where the key has it.
bool may_be_name(const MeasureTable& table, std::string_view word) {
  const auto first = static_cast<std::uint8_t>(word.empty() ? ' ' : word.front());
  const std::size_t first_blank = std::min<std::size_t>(word.size(), measure_name_width);
  return (table.first_blanks[first] >> first_blank) & 1u;
}

// The first slot of the probe sequence of a name (of 14 characters), from
// its columns 0 to 7 (head) and 6 to 13 (tail).
int index_slot(std::uint64_t head, std::uint64_t tail) {
  const std::uint64_t mixed = head * 0x9E3779B97F4A7C15ull ^ tail * 0xC2B2AE3D27D4EB4Full;
  return static_cast<int>(mixed >> 56) % MeasureTable::index_size;
}
int index_slot(std::string_view name) {
  std::uint64_t head = 0, tail = 0;
  std::memcpy(&head, name.data(), 8);
  std::memcpy(&tail, name.data() + measure_name_width - 8, 8);
  return index_slot(head, tail);
}

// From the slot on, the slot that holds an entry with the name (has_name
// tells), or the free slot where it would go.
template <typename HasName> int probe(const MeasureTable& table, int slot, HasName has_name) {
  while (table.index[slot] != 0 && !has_name(table.entries[table.index[slot] - 1]))
    slot = (slot + 1) % MeasureTable::index_size;
  return slot;
}

// The slot that holds the name (of 14 characters), or the free slot where it
// would go.
int find_slot(const MeasureTable& table, std::string_view name) {
  return probe(table, index_slot(name), [&](const MeasureEntry& entry) {
    return std::memcmp(entry.name.data, name.data(), measure_name_width) == 0;
  });
}

// The entry in the slot, or nullptr for a free slot.
const MeasureEntry* entry_in(const MeasureTable& table, int slot) {
  const int number = table.index[slot];
  return number == 0 ? nullptr : &table.entries[number - 1];
}

// The word padded to a key, looked up. Out of line, with the key's buffer:
// find_key takes most words without one.
[[gnu::noinline]] const MeasureEntry* find_padded(const MeasureTable& table,
                                                  std::string_view word) {
  return find_measure(table, LookupKey(word).view());
}

// A word of the line that may be a name, looked up. Kept out of line, so
// that a word the filter turns away costs no call.
[[gnu::noinline]] const MeasureEntry* find_key(const MeasureTable& table,
                                               const Str<line_width>& line, std::string_view word) {
#if defined(__SSE2__) && defined(__x86_64__)
  // The key is made in a register, from one load of the line, and the hash
  // and the name compare read it there: loads of a key just stored would
  // wait on the store.
  if (const auto start = static_cast<std::size_t>(word.data() - line.data);
      start + 16 <= line_width) {
    const __m128i in_word = _mm_cmplt_epi8(
        _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
        _mm_set1_epi8(static_cast<char>(std::min<std::size_t>(word.size(), measure_name_width))));
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data + start));
    const __m128i key =
        _mm_or_si128(_mm_and_si128(in_word, chars), _mm_andnot_si128(in_word, _mm_set1_epi8(' ')));
    const auto head = static_cast<std::uint64_t>(_mm_cvtsi128_si64(key));
    const auto tail =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(key, measure_name_width - 8)));
    constexpr int name_columns = (1 << measure_name_width) - 1;
    return entry_in(
        table, probe(table, index_slot(head, tail), [&](const MeasureEntry& entry) {
          const __m128i name = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entry.name.data));
          return (_mm_movemask_epi8(_mm_cmpeq_epi8(name, key)) & name_columns) == name_columns;
        }));
  }
#endif
  return find_padded(table, word);
}

// A word of the line, looked up.
const MeasureEntry* find_word(const MeasureTable& table, const Str<line_width>& line,
                              std::string_view word) {
  return may_be_name(table, word) ? find_key(table, line, word) : nullptr;
}

Lookup look_up_measure(const LineWork& line, const LinePatterns& patterns,
                       const MeasureTable& table) {
  const Words words = first_two_words(line, patterns);
  return {find_word(table, line.upper_line, words.first),
          find_word(table, line.upper_line, words.second) != nullptr};
}

// Positions in the quantity's signature of the patterns of a count followed
// by a size ("2 16 oz cans"); all absent on a line that holds a range.
struct CountPatterns {
  int q1 = 0, p101 = 0, p1010161 = 0, p1013161 = 0, p1011 = 0, p103011 = 0;
};

// Columns of the quantity in raw_line or a string column-aligned with it
// (the signature): from the first digit to the blank before the first
// letter, at most 15.
std::string_view quantity_columns(const Str<line_width>& line, const LinePatterns& patterns) {
  return part_of(line, patterns.first_digit,
                 std::min(patterns.space_before_letter - patterns.first_digit, 15));
}

// The quantity's signature: the signature's quantity columns less those of
// the blanks that collapse_blanks deletes from the quantity text.
Str<15> quantity_signature(const LineWork& line, const LinePatterns& patterns) {
  const std::string_view text = quantity_columns(line.raw_line, patterns);
  const std::string_view signature = quantity_columns(line.signature, patterns);
  Str<15> kept;
  for (std::size_t i = 0; i < signature.size(); ++i)
    if (i + 1 >= text.size() || text[i] != ' ' || text[i + 1] != ' ') kept += signature[i];
  return kept;
}

CountPatterns find_count_patterns(const LineWork& line, const LinePatterns& p) {
  const bool range_seen = p.pos_132 || p.pos_131610 || p.pos_1310 || p.pos_161310 ||
                          p.pos_16131610 || p.pos_16103010 || p.pos_1610301610;
  if (range_seen) return {};
  const Str<15> sign = quantity_signature(line, p);
  return {pos("1", sign),       pos("101", sign),  pos("1010161", sign),
          pos("1013161", sign), pos("1011", sign), pos("103011", sign)};
}

// Whether a range at the first number applies. Each of its patterns sets
// range_cut when its dash is blanked, so a line without one needs no
// comparison.
bool is_range(const LinePatterns& p, bool second_unit_found) {
  if (p.range_cut == 0) return false;
  const int start = quantity_start(p.first_digit, p.first_letter);
  return p.pos_1310 == start || p.pos_161310 == start || p.pos_16131610 == start ||
         p.pos_16103010 == start || p.pos_1610301610 == start ||
         (p.pos_103010 == start && !second_unit_found);
}

bool is_count_and_size(const CountPatterns& c, int first_letter) {
  const int start = quantity_start(c.q1, first_letter);
  return c.p101 == start || c.p1010161 == start || c.p1011 == start || c.p103011 == start ||
         c.p1013161 == start;
}

// The text cut at a blank before column 29 into the row, and the rest into
// continuation rows whose text starts with "-" (at least one). Kept out of
// line: its parts would cost every text that fits.
[[gnu::noinline]] void add_wrapped_text(RecipeBuffer& recipe, IngredientEntry& row,
                                        std::string_view text, std::int32_t recipe_number) {
  TextParts parts = split_at_width(text, ingredient_text_width);
  row.text = parts.head;
  // A tail starts with a character other than a blank (or is empty), so "-"
  // and the tail cut at the width are "-" and the tail cut one column sooner.
  do {
    IngredientEntry& continuation = add_ingredient_row(recipe, recipe_number);
    parts = split_at_width(parts.tail, ingredient_text_width - 1);
    continuation.text = "-";
    continuation.text += parts.head;
  } while (!parts.tail.empty());
}

// Reports the row that would be the 91st and turns row 90 into the marker
// row (the line being parsed keeps its own text). Kept out of line: its
// buffer would cost every row.
[[gnu::noinline]] void mark_truncated_ingredients(RecipeBuffer& recipe, std::int32_t recipe_number,
                                                  std::int16_t number) {
  Str<80> marker_line;
  std::int16_t marker_length = 0;
  report_too_many_ingredients(recipe, recipe_number, number, recipe.ingredient_count, marker_length,
                              marker_line);
  IngredientEntry& last = recipe.ingredient(max_ingredients);
  last.quantity = blank_quantity;
  last.measure = blank_measure;
  last.text = trim_blanks(marker_line);
}

// The row after the last, for the caller to write all its fields: the
// scratch row once the list is full (see add_ingredient_row).
IngredientEntry& next_row(RecipeBuffer& recipe, std::int32_t recipe_number) {
  const auto number = static_cast<std::int16_t>(recipe.ingredient_count + 1);
  if (number <= max_ingredients) {
    recipe.ingredient_count = number;
    return recipe.ingredient(number);
  }
  if (!recipe.truncation_reported) mark_truncated_ingredients(recipe, recipe_number, number);
  return dropped_row;
}

// A text that fits, put into the row's text: as one copy of the text's
// width where the source (which the text may be a view of) holds that much
// from the text's start on.
template <int N>
void put_fitting_text(Str<ingredient_text_width>& to, std::string_view text, const Str<N>& source) {
  const auto at = reinterpret_cast<std::uintptr_t>(text.data()) -
                  reinterpret_cast<std::uintptr_t>(source.data); // (wraps round below it)
  if (at > N - ingredient_text_width) {
    to = text;
    return;
  }
  std::memcpy(to.data, text.data(), ingredient_text_width);
  to.len = static_cast<std::uint8_t>(text.size());
}

// add_ingredient_text for a text that may be a view of the source.
template <int N>
void add_text_of(RecipeBuffer& recipe, IngredientEntry& row, std::string_view text,
                 const Str<N>& source, std::int32_t recipe_number) {
  if (text.size() <= ingredient_text_width)
    put_fitting_text(row.text, text, source);
  else
    add_wrapped_text(recipe, row, text, recipe_number);
}

// The text, collapsed from the first blank of its first pair on, trimmed,
// into the row. Out of line, with its buffer: few texts have such a pair.
[[gnu::noinline]] void add_collapsed_text(RecipeBuffer& recipe, IngredientEntry& row,
                                          std::string_view text, std::size_t first_pair,
                                          std::int32_t recipe_number) {
  Str<line_width> collapsed = text.substr(0, first_pair);
  collapsed.len = static_cast<std::uint8_t>(
      first_pair + copy_collapsed(text.substr(first_pair), collapsed.data + first_pair));
  add_text_of(recipe, row, trim_blanks(collapsed), collapsed, recipe_number);
}

// The text with its runs of blanks collapsed, trimmed, into the row. Inline
// in both its callers: a call would take the text's address, and cost
// parse_ingredient_line a stack guard.
[[gnu::always_inline]] inline void add_line_text(const Str<line_width>& line, RecipeBuffer& recipe,
                                                 IngredientEntry& row, std::string_view text,
                                                 std::int32_t recipe_number) {
  if (const std::size_t first_pair = first_pair_in(line, text); first_pair < text.size())
    add_collapsed_text(recipe, row, text, first_pair, recipe_number);
  else
    add_text_of(recipe, row, trim_blanks(text), line, recipe_number);
}

// The text into the row with the lead of a range ("To 3 c ") or of a count
// and size put before it, where one applies. Out of line, with its buffer:
// few lines have a range or a second measure word.
[[gnu::noinline]] void add_led_text(const LineWork& line, const LinePatterns& patterns,
                                    RecipeBuffer& recipe, IngredientEntry& row,
                                    std::string_view text, bool range, bool second_unit_found,
                                    std::int32_t recipe_number) {
  Str<255> led;
  bool has_lead = false;
  if (range) {
    int cut = patterns.range_cut;
    std::string_view upper_bound = copy(row.quantity, cut, quantity_width);
    if (patterns.pos_1030101610 > 0) {
      cut = 3;
      upper_bound = copy(line.raw_line, patterns.pos_1030101610 + 4, 5);
    }
    put_led_text(led, "To ", upper_bound, row.measure, text);
    has_lead = true;
    row.quantity = right_aligned(trim_blanks(copy(row.quantity, 1, cut - 1)));
  }
  // (A range and a count and size never go together.)
  if (!range && second_unit_found &&
      is_count_and_size(find_count_patterns(line, patterns), patterns.first_letter)) {
    const std::string_view whole = trim_blanks(row.quantity);
    put_led_text(led, "", copy(whole, 2, static_cast<int>(whole.size())), row.measure, text);
    has_lead = true;
    row.quantity = right_aligned(copy(whole, 1, 1));
    row.measure = blank_measure;
  }
  if (!has_lead) {
    add_line_text(line.raw_line, recipe, row, text, recipe_number);
    return;
  }
  collapse_blanks(led);
  add_text_of(recipe, row, trim_blanks(led), led, recipe_number);
}

} // namespace

void add_measure(MeasureTable& table, std::string_view name, std::string_view code) {
  if (table.measure_count == max_measures) return;
  MeasureEntry& entry = table.entries[table.measure_count++];
  entry.name = name;
  entry.code = code;
  if (entry.name.length() != measure_name_width) return;
  table.index[find_slot(table, entry.name)] = static_cast<std::uint8_t>(table.measure_count);
  const std::size_t first_blank =
      std::min<std::size_t>(entry.name.view().find(' '), measure_name_width);
  table.first_blanks[static_cast<std::uint8_t>(entry.name.data[0])] |=
      static_cast<std::uint16_t>(1u << first_blank);
}

const MeasureEntry* find_measure(const MeasureTable& table, std::string_view key) {
  return entry_in(table, find_slot(table, key));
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
  IngredientEntry& row = next_row(recipe, recipe_number);
  row.quantity = blank_quantity;
  row.measure = blank_measure;
  row.text = "";
  return row;
}

void add_ingredient_text(RecipeBuffer& recipe, IngredientEntry& row, std::string_view text,
                         std::int32_t recipe_number) {
  if (text.size() <= ingredient_text_width)
    row.text = text; // it fits
  else
    add_wrapped_text(recipe, row, text, recipe_number);
}

void parse_ingredient_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                           const MeasureTable& table, std::int32_t recipe_number) {
  apply_dash_fix(line, patterns);
  if (recipe.pending_count > 0) move_pending_lines(recipe, recipe_number);
  IngredientEntry& row = next_row(recipe, recipe_number); // each field is written below

  // The quantity: from the first digit to the blank before the first letter.
  const std::string_view columns = quantity_columns(line.raw_line, patterns);
  std::size_t quantity_size = quantity_in_one_word(line.raw_line, columns, row.quantity);
  if (quantity_size == 0) quantity_size = collapsed_quantity(columns, row.quantity);
  if (quantity_size > quantity_width)
    recipe.long_quantity_width = static_cast<std::int16_t>(quantity_size);

  const Lookup lookup = look_up_measure(line, patterns, table);
  bool unit_found = lookup.unit != nullptr;
  row.measure = unit_found ? lookup.unit->code : blank_measure;
  // The count stops at its limit rather than wrap round to 1 in a huge recipe.
  if (unit_found && recipe.measured_lines < std::numeric_limits<std::int16_t>::max() &&
      ++recipe.measured_lines == 1)
    detect_split_column(line, patterns, recipe);

  // Without a table entry for T, a lower-case t is the teaspoon.
  const std::string_view after_quantity = part_of(line.raw_line, patterns.first_letter, 2);
  if (!unit_found && (after_quantity == "t." || after_quantity == "t ")) {
    row.measure = "ts";
    unit_found = true;
  }

  // The text: after the measure word, or from the first letter.
  const int text_start = unit_found ? patterns.first_word_end + 2 : patterns.first_letter;
  // (Blanks at its end go with the collapse and the trim.)
  const std::string_view text =
      part_of(line.raw_line, text_start, line.line_length - text_start + 1);
  if (const bool range = is_range(patterns, lookup.second_unit_found);
      range || lookup.second_unit_found)
    add_led_text(line, patterns, recipe, row, text, range, lookup.second_unit_found, recipe_number);
  else
    add_line_text(line.raw_line, recipe, row, text, recipe_number);
  recipe.as_ingredient = false;
  recipe.pending_count = 0;
}

// Each has what it calls inlined into it (flatten), so that the converter's
// functions have no calls but the converter's own, and are compiled as they
// would be without these.
namespace fast_paths {

[[gnu::flatten]] int first_blank_pair(const Str<line_width>& text, int from, int length) {
  return convert::first_blank_pair(text.data, from, length);
}
[[gnu::flatten]] int first_blank_pair(const Str<255>& text, int from, int length) {
  return convert::first_blank_pair(text.data, from, length);
}

[[gnu::flatten]] std::size_t quantity_in_one_word(const Str<line_width>& line,
                                                  std::string_view columns,
                                                  Str<quantity_width>& quantity) {
  return convert::quantity_in_one_word(line, columns, quantity);
}
[[gnu::flatten]] std::size_t collapsed_quantity(std::string_view columns,
                                                Str<quantity_width>& quantity) {
  return convert::collapsed_quantity(columns, quantity);
}

[[gnu::flatten]] Words first_two_words(const LineWork& line, const LinePatterns& patterns) {
  return convert::first_two_words(line, patterns);
}
[[gnu::flatten]] Words first_two_words_of_text(const LineWork& line, const LinePatterns& patterns) {
  return words_of_text(line, words_start(patterns));
}

[[gnu::flatten]] const MeasureEntry* find_word(const MeasureTable& table,
                                               const Str<line_width>& line, std::string_view word) {
  return convert::find_word(table, line, word);
}

} // namespace fast_paths

} // namespace convert
