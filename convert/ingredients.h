// Ingredient lines: the quantity is cut out and right-aligned, the first word
// after it is looked up in the measure table read from "MEASURE.TXT", ranges
// and count-and-size quantities are rewritten into Meal-Master's phrasing,
// and the text is wrapped into rows of 28 characters.
#pragma once

#include "convert/classify.h"
#include "convert/recipe.h"
#include "convert/short_strings.h"
#include "platform/text_file.h"

#include <cstdint>
#include <string_view>

namespace convert {

inline constexpr int max_measures = 150;
inline constexpr int measure_name_width = 14;
inline constexpr int ingredient_text_width = 28;

struct MeasureEntry {
  Str<14> name; // upper case, padded with spaces to 14 characters to match
  Str<2> code;  // the Meal-Master measure code
};

struct MeasureTable {
  MeasureEntry entries[max_measures];
  std::int16_t measure_count = 0;
  // The entries whose name is exactly 14 characters, found by name: an
  // open-addressed hash table of entry numbers (1-based; 0 is a free slot).
  // Of two entries with one name, the later is the one kept.
  static constexpr int index_size = 256;
  std::uint8_t index[index_size] = {};
  // For each first character of an indexed name, the lengths of such names'
  // first words (bit n: n characters before the first blank, 14 when there is
  // none): a word whose first character and length, cut to 14, are not among
  // them is no name, and needs no key.
  std::uint16_t first_blanks[256] = {};
};

// Appends an entry, when the table has room, and indexes it.
void add_measure(MeasureTable& table, std::string_view name, std::string_view code);

// The entry whose name is the key, or nullptr; a key is 14 characters.
const MeasureEntry* find_measure(const MeasureTable& table, std::string_view key);

// Reads the table to the end of the file: one entry per line, the name in
// columns 1 to 14 and the code in columns 15 and 16. Lines after the 150th
// are ignored. A code shorter than two characters (a line cut short, or its
// trailing blank stripped by an editor) is padded with a space so the record
// keeps its columns.
void read_measure_table(platform::TextFile& measure_file, MeasureTable& table);

// Turns an ingredient line into one or more rows of the recipe; moves the
// pending direction lines into the list first. recipe_number counts the
// recipes routed before this one.
void parse_ingredient_line(LineWork& line, const LinePatterns& patterns, RecipeBuffer& recipe,
                           const MeasureTable& table, std::int32_t recipe_number);

// Adds a row with a blank quantity and measure and returns it. The row that
// would be the 91st turns row 90 into the truncation marker row (reported
// once per recipe); it and every later row are dropped: the returned row is
// then a scratch row that is never written.
IngredientEntry& add_ingredient_row(RecipeBuffer& recipe, std::int32_t recipe_number);

// Puts the text into the row, cut at a blank before column 29, and the rest
// into continuation rows whose text starts with "-".
void add_ingredient_text(RecipeBuffer& recipe, IngredientEntry& row, std::string_view text,
                         std::int32_t recipe_number);

// The plain way of finding the first pair of blanks in a buffer's
// characters from index `from` to the length: a pair at a time. Gives the
// index of the pair's first blank, the length when there is none.
template <int N> int first_blank_pair_by_column(const char (&buffer)[N], int from, int length) {
  for (; from + 1 < length; ++from)
    if (buffer[from] == ' ' && buffer[from + 1] == ' ') return from;
  return length;
}

// The first two blank-delimited words of the upper-case line from the first
// letter on (as far as a word can reach: the rest of the line is blank), as
// views of upper_line.
struct Words {
  std::string_view first, second;
};

// The fast paths of ingredient lines and their plain twins, for the tests
// that hold each fast path to its twin on random inputs; the converter calls
// its own copies.
namespace fast_paths {

// The first pair of blanks, as first_blank_pair_by_column finds it, 16 pairs
// at a time where the buffer allows and the processor has SSE2.
int first_blank_pair(const Str<line_width>& text, int from, int length);
int first_blank_pair(const Str<255>& text, int from, int length);

// The quantity's columns of the line (a view of it; their first one a digit)
// read in one 8-byte word, where they are at most 8 and the line has 8
// columns from their start and they hold no pair of blanks: the row's
// right-aligned quantity and the length of the trimmed quantity, as
// collapsed_quantity gives them; 0 (the row untouched) when the word cannot
// tell.
std::size_t quantity_in_one_word(const Str<line_width>& line, std::string_view columns,
                                 Str<quantity_width>& quantity);
// The general way: the quantity's columns with their runs of blanks
// collapsed, trimmed and right-aligned into the row; gives the trimmed
// length.
std::size_t collapsed_quantity(std::string_view columns, Str<quantity_width>& quantity);

// The first two words of a line after normalise_line, the blanks read from
// the class columns of the signature (in 64 bits on a line of up to 62
// columns).
Words first_two_words(const LineWork& line, const LinePatterns& patterns);
// The plain way, which separator lines take: the blanks read from
// upper_text() itself.
Words first_two_words_of_text(const LineWork& line, const LinePatterns& patterns);

// The entry of a word of the line (a view of it without blanks), as
// find_measure finds its key (the word cut or padded with blanks to 14
// characters): turned away by the first character and first blank of the
// indexed names, or looked up with the key made in a register where the line
// has 16 columns from the word's start.
const MeasureEntry* find_word(const MeasureTable& table, const Str<line_width>& line,
                              std::string_view word);

} // namespace fast_paths

} // namespace convert
