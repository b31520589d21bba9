// Small pure string functions for laying out columns of text. Widths and
// positions are 8-bit, positions 1-based.
#pragma once

#include "platform/short_string.h"

#include <cstdint>
#include <string_view>

namespace screen {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

// Exactly width characters: the start of the text, then fill.
Str<255> left_justify(std::string_view text, std::uint8_t width, char fill);
// Exactly width characters: fill, then the whole text; a text longer than
// width gives its first width characters.
Str<255> right_justify(std::string_view text, std::uint8_t width, char fill);
// Letters a-z as A-Z; every other byte unchanged.
Str<255> upper_case(std::string_view text);
// Position of the last occurrence of ch in text, 0 when there is none.
std::uint8_t last_pos(char ch, std::string_view text);
// Decimal form, with a minus sign for negative values.
Str<255> int_to_str(std::int32_t value);

} // namespace screen
