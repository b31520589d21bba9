// The walk over a line that take_line makes: its upper case, marker
// characters, signature and class columns in one pass, by the run's line
// walk (platform/line_walk.h). The byte walk is the plain reading; the
// vector walk gives the same LineWork, which the tests check on every code
// and on random lines.
#include "convert/line_walks.h"

#include "convert/strings.h"
#include "platform/line_walk.h"

#include <array>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define LARDER_VECTOR_WALK 1
#include <immintrin.h>
#else
#define LARDER_VECTOR_WALK 0
#endif

namespace convert {

namespace {

constexpr char class_codes[] = {class_blank, class_digit, class_point, class_letter,
                                class_dash,  class_slash, class_other};

// The class columns from the columns of each code: 1 to 64 (low) and 65 to
// 80 (high), indexed by class_index.
void store_class_columns(LineWork& line, const std::uint64_t (&low)[8],
                         const std::uint64_t (&high)[8]) {
  for (const char code : class_codes)
    line.class_columns[class_index(code)] =
        ColumnMask{high[class_index(code)]} << 64 | low[class_index(code)];
}

// The class columns of the signature, read 16 columns at a time up to the
// line's end (the signature holds blanks beyond it).
void take_class_columns(LineWork& line) {
#if defined(__SSE2__)
  std::uint64_t low[8] = {}, high[8] = {};
  for (int at = 0; at < line.line_length; at += 16) {
    const __m128i chunk =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.signature.data + at));
    for (const char code : class_codes) {
      const auto hits = static_cast<std::uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(code)))));
      if (at < 64)
        low[class_index(code)] |= hits << at;
      else
        high[class_index(code)] = hits;
    }
  }
  store_class_columns(line, low, high);
#else
  take_class_columns_by_column(line);
#endif
}

} // namespace

void take_class_columns_by_column(LineWork& line) {
  std::uint64_t low[8] = {}, high[8] = {};
  for (int at = 0; at < line.line_length; ++at) {
    const int index = class_index(line.signature.data[at]);
    if (at < 64)
      low[index] |= std::uint64_t{1} << at;
    else
      high[index] |= std::uint64_t{1} << (at - 64);
  }
  store_class_columns(line, low, high);
}

namespace {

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
// or three instructions.
const auto repeated_bytes = table_of_codes([](char c) {
  std::array<char, step_columns> bytes;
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

Walk walk_by(LineWalk walk) {
#if LARDER_VECTOR_WALK
  if (walk == LineWalk::vectors) return walk_by_vectors;
#endif
  return walk_by_bytes;
}

Walk walk_of_run() {
  return walk_by(platform::line_walk());
}

namespace {

// take_line on a line of 80 columns, which are the empty line when they are
// all blanks. Out of line, so that take_line sets up no frame for the few
// lines of 80 columns: every path ends in a jump to the walk.
[[gnu::noinline]] void take_full_line(LineWork& line, Walk walk, Str<80>& taken) {
  if (line.raw_line == blank_signature()) line.raw_line = "";
  line.line_length = static_cast<std::int16_t>(line.raw_line.length());
  walk(line, taken);
}

} // namespace

void take_line(LineWork& line, Walk walk, Str<80>& taken) {
  if (line.raw_line.length() == line_width) {
    take_full_line(line, walk, taken);
  } else {
    line.line_length = static_cast<std::int16_t>(line.raw_line.length());
    walk(line, taken);
  }
  check_agreement(line, LineStep::taken);
}

} // namespace convert
