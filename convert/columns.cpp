/*
 * Builds the set as two 64-bit halves joined at the end, from 16-byte compares whose surplus hits
 * are masked off or, without SSE2, from a loop over single characters.
 */
#include "convert/columns.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace convert {

ColumnMask columns_holding_by_column(char c, const Str<line_width>& text, std::size_t count) {
  count = std::min<std::size_t>(count, static_cast<std::size_t>(text.length()));
  std::uint64_t low = 0, high = 0; // columns 1 to 64, 65 to 80
  // The index is 0-based: index 64, column 65, lands in bit 0 of high.
  for (std::size_t at = 0; at < count; ++at)
    if (text.data[at] == c) (at < 64 ? low : high) |= std::uint64_t{1} << (at % 64);
  return ColumnMask{high} << 64 | low;
}

ColumnMask columns_holding(char c, const Str<line_width>& text, std::size_t count) {
#if defined(__SSE2__)
  count = std::min<std::size_t>(count, static_cast<std::size_t>(text.length()));
  std::uint64_t low = 0, high = 0; // columns 1 to 64, 65 to 80
  // 16 columns at a time, as far as the count reaches (within the buffer),
  // then cut to the count.
  const __m128i wanted = _mm_set1_epi8(c);
  // The lowest bit of the result belongs to text.data[at], so a shift by at lines the hits up with
  // their columns.
  const auto hits = [&](std::size_t at) -> std::uint64_t {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
  };
  if (count > 0) low = hits(0);
  if (count > 16) low |= hits(16) << 16;
  if (count > 32) low |= hits(32) << 32;
  if (count > 48) low |= hits(48) << 48;
  if (count > 64) high = hits(64);
  // With a count of 20, the second chunk reads up to column 32 and the mask keeps bits 0 to 19. A
  // count of 64 has to take the other branch, since shifting a 64-bit value by 64 is undefined;
  // there the mask for high comes out as 0.
  if (count < 64) {
    low &= (std::uint64_t{1} << count) - 1;
    high = 0;
  } else {
    high &= (std::uint64_t{1} << (count - 64)) - 1;
  }
  return ColumnMask{high} << 64 | low;
#else
  return columns_holding_by_column(c, text, count);
#endif
}

} // namespace convert
