#include "convert/classify.h"

#include "convert/recipe.h"
#include "convert/strings.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define LARDER_VECTOR_WALK 1
#include <immintrin.h>
#else
#define LARDER_VECTOR_WALK 0
#endif
#include <array>
#include <cstring>
#include <string_view>

namespace convert {

namespace {

constexpr ColumnMask column_bit(int column) {
  return ColumnMask{1} << (column - 1);
}

constexpr int class_index(char code) {
  return code - class_blank;
}

// Gives a column of the signature another class code (columns outside the
// signature are left alone).
void set_class(LineWork& line, int column, char code) {
  if (column < 1 || column > line.signature.length()) return;
  const char old = line.signature.at(column);
  if (old != ' ') line.class_columns[class_index(old)] &= ~column_bit(column);
  line.class_columns[class_index(code)] |= column_bit(column);
  line.signature.put(column, code);
}

// Writes a blank into all three strings at one column.
void blank_column(LineWork& line, int column) {
  line.raw_line.put(column, ' ');
  line.upper_line.put(column, ' ');
  set_class(line, column, class_blank);
}

// Inserts c before a column of the text that lies within it, as insert()
// does: the last character falls off a full text.
void insert_within(Str<80>& text, int column, char c) {
  const int head = column - 1;
  const int tail = std::min(text.length() - head, line_width - column);
  std::memmove(text.data + column, text.data + head, static_cast<std::size_t>(tail));
  text.data[head] = c;
  text.len = static_cast<std::uint8_t>(column + tail);
}

// Inserts a blank into all three strings before a column within the line.
// Out of line, as few lines need it: the common one sets up no frame for it.
[[gnu::noinline]] void insert_blank(LineWork& line, int column) {
  insert_within(line.raw_line, column, ' ');
  insert_within(line.upper_line, column, ' ');
  insert_within(line.signature, column, class_blank);
  // The columns from there on move one to the right; the last one falls off.
  const ColumnMask kept = column_bit(column) - 1;
  for (ColumnMask& columns : line.class_columns)
    columns = ((columns & kept) | ((columns & ~kept) << 1)) & all_columns;
  line.class_columns[class_index(class_blank)] |= column_bit(column);
  line.line_length = static_cast<std::int16_t>(std::min(line.line_length + 1, line_width));
}

// "2c flour" -> "2 c flour": a blank is inserted before the glued unit.
template <ClassPattern pattern, typename Word> void separate_glued_unit(LineWork& line) {
  if (const int p = find_pattern<pattern, Word>(line); p > 0) insert_blank(line, p + 1);
}

// The rows of the range rewrite, in the order they are applied; their
// patterns are found by take_ranges.
struct RangeRow {
  std::int16_t LinePatterns::*position;
  bool at_first_digit; // the range must start at the line's first digit
  int offset;          // the dash blanked is at position + offset
  std::int16_t cut;    // range_cut to set, 0 for none
};

// The upper bound of a range is the quantity's last column or its last three.
constexpr std::int16_t last_column = quantity_width;
constexpr std::int16_t last_three_columns = quantity_width - 2;

constexpr RangeRow range_rows[] = {
    {&LinePatterns::pos_132, false, 1, 0},
    {&LinePatterns::pos_131610, true, 1, 0},
    {&LinePatterns::pos_1310, true, 1, last_column},
    {&LinePatterns::pos_103010, true, 2, last_column},
    {&LinePatterns::pos_161310, true, 3, last_column},
    {&LinePatterns::pos_16131610, true, 3, last_three_columns},
    {&LinePatterns::pos_16103010, true, 4, last_column},
    {&LinePatterns::pos_1610301610, true, 4, last_three_columns},
};

template <ClassPattern pattern, typename Word> std::int16_t find(const LineWork& line) {
  return static_cast<std::int16_t>(find_pattern<pattern, Word>(line));
}

// The class columns of the signature, read 16 columns at a time up to the
// line's end (the signature holds blanks beyond it).
void take_class_columns(LineWork& line) {
  constexpr char codes[] = {class_blank, class_digit, class_point, class_letter,
                            class_dash,  class_slash, class_other};
  std::uint64_t low[8] = {}, high[8] = {}; // columns 1 to 64, 65 to 80
#if defined(__SSE2__)
  for (int at = 0; at < line.line_length; at += 16) {
    const __m128i chunk =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.signature.data + at));
    for (const char code : codes) {
      const auto hits = static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(code)))));
      if (at < 64)
        low[class_index(code)] |= hits << at;
      else
        high[class_index(code)] = hits;
    }
  }
#else
  for (int at = 0; at < line.line_length; ++at) {
    const int index = class_index(line.signature.data[at]);
    if (at < 64)
      low[index] |= std::uint64_t{1} << at;
    else
      high[index] |= std::uint64_t{1} << (at - 64);
  }
#endif
  for (const char code : codes)
    line.class_columns[class_index(code)] =
        ColumnMask{high[class_index(code)]} << 64 | low[class_index(code)];
}

// Calls visit(column) for every column of the set, lowest first.
template <typename Visit> void for_each_column(ColumnMask columns, Visit visit) {
  for (int base = 0; base < line_width; base += 64) {
    auto word = static_cast<std::uint64_t>(columns >> base);
    for (; word != 0; word &= word - 1) visit(base + std::countr_zero(word) + 1);
  }
}

// Every point becomes a letter (all points lie within the line). Out of line
// like the other rewrites, so that normalise_line keeps a small frame.
[[gnu::noinline]] void points_to_letters(LineWork& line) {
  ColumnMask& points = line.class_columns[class_index(class_point)];
  for_each_column(points, [&](int column) { line.signature.data[column - 1] = class_letter; });
  line.class_columns[class_index(class_letter)] |= points;
  points = 0;
}

template <typename Word> void mark_points(LineWork& line, LinePatterns& patterns) {
  const int p1 = find<"1", Word>(line);
  const int p151 = find<"151", Word>(line);
  if (line.columns_of(class_point) != 0) points_to_letters(line);
  // The decimal point of the first number counts as a digit.
  if (p151 > 0 && p151 == p1) set_class(line, p151 + 1, class_digit);
  patterns.first_digit = static_cast<std::int16_t>(p1);
}

// Every pattern of take_ranges holds a digit and a dash.
bool may_hold_range(const LineWork& line) {
  return line.columns_of(class_digit) != 0 && line.columns_of(class_dash) != 0;
}

template <typename Word> void record_positions(const LineWork& line, LinePatterns& patterns) {
  patterns.first_word_end = find<"20", Word>(line);
  patterns.first_letter = find<"2", Word>(line);
  patterns.pos_3333333333 = find<"3333333333", Word>(line);
}

void split_ranges(LineWork& line, LinePatterns& patterns) {
#pragma GCC unroll 8
  for (const RangeRow& row : range_rows) {
    std::int16_t& p = patterns.*row.position;
    if (p == 0 || p >= patterns.first_letter) continue;
    if (row.at_first_digit && p != patterns.first_digit) {
      if (row.position == &LinePatterns::pos_131610) p = 0;
      continue;
    }
    blank_column(line, p + row.offset);
    if (row.cut != 0) patterns.range_cut = row.cut;
  }
}

// The starts of a match of a longer pattern: those of the starts that
// continue with the codes of tail from offset columns on.
template <ClassPattern tail, typename Word>
Word continued(const LineWork& line, Word starts, std::size_t offset) {
  for (std::size_t i = 0; i < tail.size; ++i)
    starts &= static_cast<Word>(line.class_columns[tail.codes[i] - '0']) >> (offset + i);
  return starts;
}

// The first of the starts, 0 when there is none.
template <typename Word> std::int16_t first_start(Word starts) {
  return static_cast<std::int16_t>(starts != 0 ? lowest_column(starts) : 0);
}

// The positions of the patterns that hold a digit and a dash, and the range
// rewrite. The patterns share their starts ("13", "103", "161"), so each is
// found from the columns of its prefix. Out of line, as most lines have no
// such pair.
template <typename Word>
[[gnu::noinline]] void take_ranges(LineWork& line, LinePatterns& patterns) {
  // The positions start at 0 (see normalise_in); a prefix that no column
  // starts leaves those of its patterns there.
  const Word any = ~Word{0};
  if (const Word p13 = continued<"13">(line, any, 0); p13 != 0) {
    patterns.pos_132 = first_start(continued<"2">(line, p13, 2));
    patterns.pos_1310 = first_start(continued<"10">(line, p13, 2));
    patterns.pos_131610 = first_start(continued<"1610">(line, p13, 2));
  }
  if (const Word p103 = continued<"103">(line, any, 0); p103 != 0) {
    patterns.pos_10302 = first_start(continued<"02">(line, p103, 3));
    const Word p103010 = continued<"010">(line, p103, 3);
    patterns.pos_103010 = first_start(p103010);
    patterns.pos_1030101610 = first_start(continued<"1610">(line, p103010, 6));
  }
  if (const Word p161 = continued<"161">(line, any, 0); p161 != 0) {
    const Word p1613 = continued<"3">(line, p161, 3);
    patterns.pos_161310 = first_start(continued<"10">(line, p1613, 4));
    patterns.pos_16131610 = first_start(continued<"1610">(line, p1613, 4));
    const Word p161030 = continued<"030">(line, p161, 3);
    patterns.pos_16103010 = first_start(continued<"10">(line, p161030, 6));
    patterns.pos_1610301610 = first_start(continued<"1610">(line, p161030, 6));
  }
  split_ranges(line, patterns);
}

// "---------- SAUCE ----------" -> "*SAUCE*", at the separator run p. The
// signature and the recorded positions keep the columns of the line before
// the rewrite.
void mark_separator(LineWork& line, int p) {
  ColumnMask& dashes = line.class_columns[class_index(class_dash)];
  const ColumnMask blanked = dashes & ~(column_bit(p) - 1);
  // The dashes lie within the line, and so within all three strings.
  for_each_column(blanked, [&](int column) {
    line.raw_line.data[column - 1] = ' ';
    line.upper_line.data[column - 1] = ' ';
    line.signature.data[column - 1] = class_blank;
  });
  dashes &= ~blanked;
  line.class_columns[class_index(class_blank)] |= blanked;
  // The trimmed text between stars, in place. The upper case has its blanks
  // and control codes in the same columns, and only blanks beyond the line.
  const std::string_view kept = trim_blanks(line.raw_line);
  const auto from = kept.data() - line.raw_line.data;
  const int moved = std::min(static_cast<int>(kept.size()), line_width - 1);
  for (Str<80>* text : {&line.raw_line, &line.upper_line}) {
    std::memmove(text->data + 1, text->data + from, static_cast<std::size_t>(moved));
    text->data[0] = '*';
    text->len = static_cast<std::uint8_t>(moved + 1);
    *text += '*';
  }
  line.line_length = static_cast<std::int16_t>(line.raw_line.length());
}

// What f gives for every code, so that a line is read by lookup.
template <typename F> auto table_of_codes(F f) {
  std::array<decltype(f(char{})), 256> table{};
  for (int code = 0; code < 256; ++code) table[code] = f(static_cast<char>(code));
  return table;
}

// For every code, so that one lookup per byte serves the walk over a line:
// the marker character its upper case is, if any (bits 0 to 15), its upper
// case (bits 32 to 39) and its class code (bits 40 to 47).
constexpr std::uint64_t marker_bits = 0xFFFF;
constexpr int upper_shift = 32;
constexpr int class_shift = 40;
const auto walk_table = table_of_codes([](char c) {
  const char upper = upcase_char(c);
  return marker_chars(std::string_view(&upper, 1)) |
         std::uint64_t{static_cast<std::uint8_t>(upper)} << upper_shift |
         std::uint64_t{static_cast<std::uint8_t>(class_of(c))} << class_shift;
});

// Out of line, so that the vector walk's caller needs no frame for it.
[[gnu::noinline]] void walk_by_bytes(LineWork& line, Str<80>& taken) {
  const int length = line.line_length;
  line.upper_line = blank_signature();
  line.signature = blank_signature();
  std::uint64_t codes = 0;
  for (int i = 0; i < length; ++i) {
    const std::uint64_t code = walk_table[static_cast<std::uint8_t>(line.raw_line.data[i])];
    line.upper_line.data[i] = static_cast<char>(code >> upper_shift);
    line.signature.data[i] = static_cast<char>(code >> class_shift);
    codes |= code;
  }
  line.upper_chars = static_cast<std::uint16_t>(codes & marker_bits);
  take_class_columns(line);
  taken = line.raw_line;
}

#if LARDER_VECTOR_WALK
// The walk 32 columns at a time, in the steps of the three at 0, 32 and 48
// that the line reaches (the last repeats columns 49 to 64, to stay inside
// the line's buffer); the columns of the others are blanks. The class codes
// come from lookups of 16 codes (pshufb) for 20h to 3Fh, from a range test
// for the letters and from one compare for '~'; every other code is
// class_other. The upper case is the letter with bit 5 cleared, or a lookup
// for 80h to AFh; every other code is its own upper case. The tests check
// every code against the byte walk. The marker characters are found by two
// lookups per half of the set, one for each half of a code: a code holds
// the character of a bit when both give that bit.

constexpr int step_columns = 32;
constexpr int step_starts[] = {0, 32, 48};

// Sixteen bytes of a lookup, once for each 128-bit lane.
using LookupRow = std::array<std::uint8_t, step_columns>;

// A lookup row of f for the codes first to first + 15 (first a multiple of 16).
template <typename F> LookupRow lookup_row(int first, F f) {
  LookupRow row{};
  for (int i = 0; i < step_columns; ++i)
    row[i] = static_cast<std::uint8_t>(f(static_cast<char>(first + i % 16)));
  return row;
}

// The class codes are looked up as code ^ class_other, so that 0 (no
// lookup applied) stands for class_other.
constexpr std::uint8_t other_flipped(char code) {
  return static_cast<std::uint8_t>(code ^ class_other);
}
LookupRow class_row(int first) {
  return lookup_row(first, [](char c) { return other_flipped(class_of(c)); });
}
const LookupRow class_rows[] = {class_row(0x20), class_row(0x30)};
// The upper case of 80h to AFh as the bits that change.
LookupRow upper_row(int first) {
  return lookup_row(first, [](char c) { return upcase_char(c) ^ c; });
}
const LookupRow upper_rows[] = {upper_row(0x80), upper_row(0x90), upper_row(0xA0)};

// The lookups of the marker characters in upper_chars' bits from 8 * half:
// by the low four bits of a code, and by the high four.
template <typename Nibble> LookupRow marker_row(int half, Nibble nibble) {
  return lookup_row(0, [=](char n) {
    int bits = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (nibble(marker_set[8 * half + bit]) == n) bits |= 1 << bit;
    return bits;
  });
}
static_assert(marker_set.size() == 16);
LookupRow marker_low_row(int half) {
  return marker_row(half, [](char c) { return c & 0x0F; });
}
LookupRow marker_high_row(int half) {
  return marker_row(half, [](char c) { return (c >> 4) & 0x0F; });
}
const LookupRow marker_low_rows[] = {marker_low_row(0), marker_low_row(1)};
const LookupRow marker_high_rows[] = {marker_high_row(0), marker_high_row(1)};

#define VECTOR_WALK __attribute__((target("avx2")))
#define VECTOR_WALK_INLINE __attribute__((target("avx2"), always_inline)) inline

// Vectors of one repeated byte, read from memory (a load, or an operand of
// the instruction that uses it): GCC 12 builds each from an immediate in two
// or three instructions. 64 bytes, for both vector walks.
const auto repeated_bytes = table_of_codes([](char c) {
  std::array<char, 64> bytes;
  bytes.fill(c);
  return bytes;
});

VECTOR_WALK_INLINE __m256i bytes_of(int value) {
  return _mm256_loadu_si256(
      reinterpret_cast<const __m256i*>(repeated_bytes[static_cast<std::uint8_t>(value)].data()));
}

// The row's byte for each code from first to first + 15, 0 for any other:
// outside that range the index gets its top bit set, which pshufb reads as 0.
VECTOR_WALK_INLINE __m256i look_up(__m256i codes, int first, const LookupRow& row) {
  const __m256i index = _mm256_adds_epu8(_mm256_xor_si256(codes, bytes_of(first)), bytes_of(0x70));
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.data())),
                             index);
}

// Where a <= b, as unsigned bytes.
VECTOR_WALK_INLINE __m256i at_most(__m256i a, int b) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(a, bytes_of(b)), a);
}

// A lookup of 16 bytes (in each lane) by the low four bits of codes, 0 for
// codes of 80h and up.
VECTOR_WALK_INLINE __m256i look_up_low(__m256i codes, const LookupRow& row) {
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.data())),
                             codes);
}

// One step: the line (blanks beyond its end), its upper case and signature
// in the 32 columns from at, stored; the marker bits they add, each half of
// the set in bytes. Gives the signature.
VECTOR_WALK_INLINE __m256i walk_step(LineWork& line, Str<80>& taken, int at,
                                     __m256i (&markers)[2]) {
  const __m256i blanks = bytes_of(' ');
  const __m256i first_columns =
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line.raw_line.data + at));
  const __m256i in_line = _mm256_cmpgt_epi8(bytes_of(line.line_length - at), first_columns);
  const __m256i text = _mm256_blendv_epi8(blanks, raw, in_line);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(taken.data + at), text);

  const __m256i from_a = _mm256_sub_epi8(_mm256_or_si256(text, bytes_of(0x20)), bytes_of('a'));
  const __m256i letter = at_most(from_a, 'z' - 'a');
  __m256i upper = _mm256_andnot_si256(_mm256_and_si256(letter, bytes_of(0x20)), text);
  if (_mm256_movemask_epi8(text) != 0) // codes 80h and up
    for (int r = 0; r < 3; ++r)
      upper = _mm256_xor_si256(upper, look_up(text, 0x80 + 16 * r, upper_rows[r]));

  __m256i flipped =
      _mm256_or_si256(look_up(text, 0x20, class_rows[0]), look_up(text, 0x30, class_rows[1]));
  flipped =
      _mm256_or_si256(flipped, _mm256_and_si256(letter, bytes_of(other_flipped(class_letter))));
  flipped = _mm256_or_si256(flipped, _mm256_and_si256(_mm256_cmpeq_epi8(text, bytes_of('~')),
                                                      bytes_of(other_flipped(class_dash))));
  const __m256i signature =
      _mm256_blendv_epi8(blanks, _mm256_xor_si256(flipped, bytes_of(class_other)), in_line);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.upper_line.data + at), upper);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.signature.data + at), signature);

  // Beyond the line the upper case holds blanks, which are no marker.
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(upper, 4), bytes_of(0x0F));
  for (int half = 0; half < 2; ++half)
    markers[half] =
        _mm256_or_si256(markers[half], _mm256_and_si256(look_up_low(upper, marker_low_rows[half]),
                                                        look_up_low(high, marker_high_rows[half])));
  return signature;
}

// The columns of a class code in the signature's steps.
VECTOR_WALK_INLINE std::uint32_t columns_in_step(__m256i signature, char code) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(signature, bytes_of(code))));
}

// The walk in the steps that reach the line's end; the columns of the other
// steps are blanks.
template <int steps> VECTOR_WALK_INLINE void walk_steps(LineWork& line, Str<80>& taken) {
  for (int step = steps; step < 3; ++step) {
    const int at = step == 2 ? 64 : step_starts[step];
    const __m256i blanks = bytes_of(' ');
    if (step == 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line.upper_line.data + at),
                       _mm256_castsi256_si128(blanks));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(line.signature.data + at),
                       _mm256_castsi256_si128(blanks));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.upper_line.data + at), blanks);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(line.signature.data + at), blanks);
    }
  }
  __m256i markers[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
  const __m256i first = walk_step(line, taken, step_starts[0], markers);
  const __m256i second = steps > 1 ? walk_step(line, taken, step_starts[1], markers) : first;
  const __m256i third = steps > 2 ? walk_step(line, taken, step_starts[2], markers) : first;
  taken.len = line.raw_line.len;
  line.upper_line.len = line_width;
  line.signature.len = line_width;
  for (const char code : {class_blank, class_digit, class_point, class_letter, class_dash,
                          class_slash, class_other}) {
    std::uint64_t low = columns_in_step(first, code);
    if (steps > 1) low |= std::uint64_t{columns_in_step(second, code)} << 32;
    const std::uint64_t high = steps > 2 ? columns_in_step(third, code) >> 16 : 0;
    line.class_columns[class_index(code)] = ColumnMask{high} << 64 | low;
  }
  // Both halves as 16-bit words, folded to one.
  const __m256i words = _mm256_or_si256(_mm256_unpacklo_epi8(markers[0], markers[1]),
                                        _mm256_unpackhi_epi8(markers[0], markers[1]));
  __m128i folded = _mm_or_si128(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
  folded = _mm_or_si128(folded, _mm_shuffle_epi32(folded, 0x4E));
  folded = _mm_or_si128(folded, _mm_shuffle_epi32(folded, 0xB1));
  folded = _mm_or_si128(folded, _mm_srli_epi32(folded, 16));
  line.upper_chars = static_cast<std::uint16_t>(_mm_cvtsi128_si32(folded));
}

bool has_vector_walk() {
  return __builtin_cpu_supports("avx2");
}

// The walk 64 columns at a time (AVX-512): one step at 0 for a line of up to
// 64 columns, and one more at 16 for a longer line (it repeats columns 17 to
// 64, to stay inside the line's buffer). Columns beyond the line are masked to
// blanks as the line is read. The class codes, the upper case and the marker
// characters come from lookups of 128 codes (vpermi2b): one for the class
// codes of 00h to 7Fh (80h and up are class_other), one each for the upper
// case of 00h to 7Fh and of 80h to FFh, and one for each half of the marker
// set by the upper case (none for 80h and up). The class column sets are
// compares into mask registers.

// GCC 12's AVX-512 headers fill the unused lanes of an intrinsic's result
// from a self-initialised vector, which -Wmaybe-uninitialized reports.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define WIDE_WALK __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))
#define WIDE_WALK_INLINE                                                                           \
  __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2"), always_inline)) inline

constexpr int wide_step_columns = 64;
static_assert(sizeof(repeated_bytes[0]) == wide_step_columns);
constexpr int wide_second_step = line_width - wide_step_columns;

// What f gives for each of the 128 codes from first, as the two vectors of a
// lookup.
using WideLookup = std::array<std::uint8_t, 2 * wide_step_columns>;
template <typename F> WideLookup wide_lookup(int first, F f) {
  WideLookup table{};
  for (int i = 0; i < 2 * wide_step_columns; ++i)
    table[i] = static_cast<std::uint8_t>(f(static_cast<char>(first + i)));
  return table;
}
const WideLookup wide_classes = wide_lookup(0x00, class_of);
const WideLookup wide_uppers[] = {wide_lookup(0x00, upcase_char), wide_lookup(0x80, upcase_char)};
// The marker characters in upper_chars' bits from 8 * half.
WideLookup wide_markers(int half) {
  return wide_lookup(0x00,
                     [=](char c) { return marker_chars(std::string_view(&c, 1)) >> 8 * half; });
}
const WideLookup wide_marker_halves[] = {wide_markers(0), wide_markers(1)};

bool has_wide_walk() {
  return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("bmi2");
}

WIDE_WALK_INLINE __m512i wide_bytes(int value) {
  return _mm512_loadu_si512(repeated_bytes[static_cast<std::uint8_t>(value)].data());
}

// The table's byte for each code, by its low seven bits.
WIDE_WALK_INLINE __m512i look_up_wide(__m512i codes, const WideLookup& table) {
  return _mm512_permutex2var_epi8(_mm512_loadu_si512(table.data()), codes,
                                  _mm512_loadu_si512(table.data() + wide_step_columns));
}

// What a step gives: its signature, and the marker characters it holds.
struct WideStep {
  __m512i signature;
  __m512i markers[2]; // each half of the marker set, in bytes
};

// One step: the line (blanks beyond its end), its upper case and signature
// in the 64 columns from at, stored.
WIDE_WALK_INLINE WideStep wide_step(LineWork& line, Str<80>& taken, int at) {
  const __m512i blanks = wide_bytes(' ');
  const __mmask64 in_line =
      _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(line.line_length - at));
  const __m512i text = _mm512_mask_loadu_epi8(blanks, in_line, line.raw_line.data + at);
  _mm512_storeu_si512(taken.data + at, text);
  const __mmask64 high = _mm512_movepi8_mask(text); // codes 80h and up
  const __m512i upper = _mm512_mask_blend_epi8(high, look_up_wide(text, wide_uppers[0]),
                                               look_up_wide(text, wide_uppers[1]));
  const __m512i classes =
      _mm512_mask_mov_epi8(look_up_wide(text, wide_classes), high, wide_bytes(class_other));
  WideStep step;
  step.signature = _mm512_mask_blend_epi8(in_line, blanks, classes);
  _mm512_storeu_si512(line.upper_line.data + at, upper);
  _mm512_storeu_si512(line.signature.data + at, step.signature);
  const __mmask64 marked = _mm512_testn_epi8_mask(upper, wide_bytes(0x80));
  for (int half = 0; half < 2; ++half)
    step.markers[half] = _mm512_maskz_permutex2var_epi8(
        marked, _mm512_loadu_si512(wide_marker_halves[half].data()), upper,
        _mm512_loadu_si512(wide_marker_halves[half].data() + wide_step_columns));
  return step;
}

WIDE_WALK_INLINE __mmask64 wide_columns(__m512i signature, char code) {
  return _mm512_cmpeq_epi8_mask(signature, wide_bytes(code));
}

// The low or high 64 columns of a class column set, stored straight from
// the mask register.
WIDE_WALK_INLINE void store_columns(ColumnMask& columns, int word, std::uint64_t bits) {
  std::memcpy(reinterpret_cast<char*>(&columns) + 8 * word, &bits, sizeof bits);
}

template <int steps> WIDE_WALK_INLINE void wide_steps(LineWork& line, Str<80>& taken) {
  const WideStep first = wide_step(line, taken, 0);
  __m512i markers[2] = {first.markers[0], first.markers[1]};
  constexpr char codes[] = {class_blank, class_digit, class_point, class_letter,
                            class_dash,  class_slash, class_other};
  if constexpr (steps == 1) {
    const __m128i blanks = _mm512_castsi512_si128(wide_bytes(' '));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line.upper_line.data + wide_step_columns), blanks);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line.signature.data + wide_step_columns), blanks);
    // The high words of all class column sets at once, then the low ones.
    const __m512i none = _mm512_setzero_si512();
    _mm512_storeu_si512(&line.class_columns[0], none);
    _mm512_storeu_si512(&line.class_columns[4], none);
    for (const char code : codes)
      store_columns(line.class_columns[class_index(code)], 0,
                    _cvtmask64_u64(wide_columns(first.signature, code)));
  } else {
    const WideStep second = wide_step(line, taken, wide_second_step);
    for (int half = 0; half < 2; ++half)
      markers[half] = _mm512_or_si512(markers[half], second.markers[half]);
    for (const char code : codes) {
      ColumnMask& columns = line.class_columns[class_index(code)];
      store_columns(columns, 0, _cvtmask64_u64(wide_columns(first.signature, code)));
      store_columns(columns, 1,
                    _cvtmask64_u64(wide_columns(second.signature, code)) >>
                        (wide_step_columns - wide_second_step));
    }
  }
  taken.len = line.raw_line.len;
  line.upper_line.len = line_width;
  line.signature.len = line_width;
  // Both halves as 16-bit words, folded to one.
  const __m512i words = _mm512_or_si512(_mm512_unpacklo_epi8(markers[0], markers[1]),
                                        _mm512_unpackhi_epi8(markers[0], markers[1]));
  const __m256i quarter =
      _mm512_castsi512_si256(_mm512_or_si512(words, _mm512_shuffle_i64x2(words, words, 0x4E)));
  __m128i folded =
      _mm_or_si128(_mm256_castsi256_si128(quarter), _mm256_extracti128_si256(quarter, 1));
  folded = _mm_or_si128(folded, _mm_shuffle_epi32(folded, 0x4E));
  folded = _mm_or_si128(folded, _mm_shuffle_epi32(folded, 0xB1));
  folded = _mm_or_si128(folded, _mm_srli_epi32(folded, 16));
  line.upper_chars = static_cast<std::uint16_t>(_mm_cvtsi128_si32(folded));
}

WIDE_WALK void walk_by_wide_vectors(LineWork& line, Str<80>& taken) {
  if (line.line_length <= wide_step_columns)
    wide_steps<1>(line, taken);
  else
    wide_steps<2>(line, taken);
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

VECTOR_WALK void walk_by_vectors(LineWork& line, Str<80>& taken) {
  if (line.line_length <= step_starts[1])
    walk_steps<1>(line, taken);
  else if (line.line_length <= 64)
    walk_steps<2>(line, taken);
  else
    walk_steps<3>(line, taken);
}
#endif

} // namespace

const Str<80>& blank_signature() {
  static const Str<80> blanks = repeated<80>(' ', line_width);
  return blanks;
}

namespace {

// A walk over a line whose line_length is set.
using Walk = void (*)(LineWork& line, Str<80>& taken);

Walk walk_by(LineWalk walk) {
#if LARDER_VECTOR_WALK
  if (walk == LineWalk::wide_vectors) return walk_by_wide_vectors;
  if (walk == LineWalk::vectors) return walk_by_vectors;
#endif
  return walk_by_bytes;
}

// take_line on a line of 80 columns, which are the empty line when they are
// all blanks. Out of line, so that take_line sets up no frame for the few
// lines of 80 columns: every path ends in a jump to the walk.
[[gnu::noinline]] void take_full_line(LineWork& line, Walk walk, Str<80>& taken) {
  if (line.raw_line == blank_signature()) line.raw_line = "";
  line.line_length = static_cast<std::int16_t>(line.raw_line.length());
  walk(line, taken);
}

void take_line_by(LineWork& line, Walk walk, Str<80>& taken) {
  if (line.raw_line.length() == line_width) {
    take_full_line(line, walk, taken);
    return;
  }
  line.line_length = static_cast<std::int16_t>(line.raw_line.length());
  walk(line, taken);
}

// The quickest walk this processor has, chosen once.
LineWalk quickest_walk() {
#if LARDER_VECTOR_WALK
  __builtin_cpu_init(); // static initialisation may come before libgcc's
#endif
  for (const LineWalk walk : {LineWalk::wide_vectors, LineWalk::vectors})
    if (processor_has(walk)) return walk;
  return LineWalk::bytes;
}
const Walk walk_of_processor = walk_by(quickest_walk());

} // namespace

bool processor_has(LineWalk walk) {
#if LARDER_VECTOR_WALK
  if (walk == LineWalk::wide_vectors) return has_wide_walk();
  if (walk == LineWalk::vectors) return has_vector_walk();
#endif
  return walk == LineWalk::bytes;
}

void take_line(LineWork& line, LineWalk walk, Str<80>& taken) {
  take_line_by(line, walk_by(walk), taken);
}

void take_line(LineWork& line, Str<80>& taken) {
  take_line_by(line, walk_of_processor, taken);
}

namespace {

// normalise_line with the patterns found in class columns read as Word.
template <typename Word> void normalise_in(LineWork& line, LinePatterns& patterns) {
  patterns = LinePatterns{};
  separate_glued_unit<"120", Word>(line);
  separate_glued_unit<"1220", Word>(line);
  mark_points<Word>(line, patterns);
  record_positions<Word>(line, patterns);
  if (may_hold_range(line)) take_ranges<Word>(line, patterns);
  if (patterns.pos_3333333333 != 0) mark_separator(line, patterns.pos_3333333333);
  patterns.space_before_letter = find<"02", Word>(line);
}

} // namespace

void normalise_line(LineWork& line, LinePatterns& patterns) {
  // The two glued units add a column each at most: a line of 62 columns
  // stays within the 64 of a word.
  if (line.line_length <= 62)
    normalise_in<std::uint64_t>(line, patterns);
  else
    normalise_in<ColumnMask>(line, patterns);
}

void apply_dash_fix(LineWork& line, const LinePatterns& patterns) {
  const int p = patterns.pos_10302;
  if (p > 0 && p >= patterns.first_digit && p < patterns.first_letter)
    line.raw_line.put(p + 2, ' ');
}

} // namespace convert
