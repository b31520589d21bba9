// Code page 437, the character set of the PC's text screen, and Unicode.
#pragma once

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

} // namespace platform
