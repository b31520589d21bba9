// The line editor: one line of text typed or changed in a fixed-width field
// drawn straight into video memory. Input comes from get_key, so the mouse
// moves the cursor too; everything typed is upper-cased. Enter hands the
// edited text back, Esc leaves the caller's text as it was (upper-cased); the
// key that ended the edit stays readable in last_edit_key.
#pragma once

#include "platform/short_string.h"
#include "screen/keys.h"

#include <bitset>
#include <cstdint>

namespace screen {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

struct LineEditSettings {
  char pad_char = static_cast<char>(250); // middle dot, fills the field right of the text
  std::uint8_t field_fg = 0;
  std::uint8_t field_bg = 7;
  bool insert_at_start = false;     // editing starts in overwrite mode
  std::bitset<256> terminator_keys; // keys that end editing and store the text
};

// The program's settings, set by line_input_init.
const LineEditSettings& line_edit_settings();
// The key that ended the most recent edit: 13 (Enter) or 27 (Esc).
KeyCode last_edit_key();

// Edits text in a field of width cells at (column, row). The text is
// upper-cased and cut to 80 characters first; a row outside the screen
// becomes 2, column 0 becomes 2, and a field that would pass column 80 is
// moved left to end at column 79. After Enter the text is the edited line,
// after Esc the upper-cased original.
void read_line(std::uint8_t column, std::uint8_t row, std::uint8_t width, Str<255>& text);
// The editing loop of read_line, at the given position and colours.
void edit_field(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t fg,
                std::uint8_t bg, Str<255>& text);

// Module start-up: sets the settings; runs last of the toolkit's start-ups.
void line_input_init();

} // namespace screen
