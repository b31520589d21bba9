// Code page 437, the character set of the PC's text screen, and Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph a byte shows on the text screen (00h as a blank, FFh as U+00A0).
char32_t cp437_to_unicode(std::uint8_t code);
// The byte whose glyph is c (U+0000 and U+0020 both give 20h), or -1.
int unicode_to_cp437(char32_t c);
// The glyph of a byte in UTF-8.
std::string_view cp437_to_utf8(std::uint8_t code);
// Appends every byte of the text as its glyph in UTF-8, control bytes and
// 7Fh included, so the text cannot act on a terminal it is written to.
void append_glyphs_utf8(std::string& out, std::string_view text);

// The character of UTF-8 text that starts at text[at]. A byte that starts
// none (not UTF-8, an overlong form, a surrogate) is one byte, not valid.
struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 1;
  bool valid = false;
};
inline Utf8Character utf8_character_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  char32_t code = lead & (0x7F >> length);
  bool valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
  for (int k = 1; valid && k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
    valid = (next & 0xC0) == 0x80;
    code = code << 6 | (next & 0x3F);
  }
  // Overlong forms and surrogates are no characters.
  static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  valid = valid && code >= least[length] && (code < 0xD800 || code > 0xDFFF) && code <= 0x10FFFF;
  if (!valid) return {};
  return {code, static_cast<std::size_t>(length), true};
}

// Host text (UTF-8, as on a command line) made safe to write to a terminal:
// each control character (C0, 7Fh, C1) and each byte that is not UTF-8
// becomes the glyph of its bytes, as append_glyphs_utf8 writes them; every
// other character stays as it is.
std::string shown_host_text(std::string_view text);

} // namespace platform
