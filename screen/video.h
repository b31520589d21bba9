// Direct screen writing: text, blank areas, frames and lines written as
// character/attribute cells straight into the text video memory.
//
// Positions are 1-based columns and rows. Video memory is always addressed as
// 80 columns of two-byte cells, whatever the width of the video mode, and
// nothing is clipped to the screen: text that runs past column 80 goes on in
// the next row, and out-of-range coordinates address the neighbouring cells.
#pragma once

#include "platform/short_string.h"

#include <cstdint>
#include <string_view>

namespace screen {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

// A frame or line style: 0 blank, 1 single, 2 double, 3 double sides with
// single top and bottom, 4 single sides with double top and bottom; any other
// value is itself the character used (see draw_box and draw_hline).
using BorderStyle = std::uint8_t;

// A segment:offset address in video memory.
struct VideoAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

// Segment of the text video memory: B000h in video mode 7 (monochrome),
// otherwise B800h. Set by screen_init, unchanged afterwards.
std::uint16_t video_base();
// True when every video-memory access must wait for a display retrace (a
// CGA-class colour adapter).
bool snow_check();

// The current BIOS video mode (INT 10h, AH = 0Fh).
std::uint8_t video_mode();
// Asks the BIOS whether an EGA or VGA answers.
bool is_ega_or_vga();
// Sets video_base and snow_check from the adapter.
void detect_video();
// Waits on the CGA status port until a cell may be accessed without snow: at
// once during a vertical retrace, otherwise at the start of the next
// horizontal retrace (one already under way is let pass). Callers bracket it
// and the access with disabled interrupts.
void wait_for_retrace();

// fg or (bg shl 4), cut to 8 bits; no range check.
std::uint8_t compose_attr(std::uint8_t fg, std::uint8_t bg);
// count copies of ch: 0 gives the empty string, 1-80 that many characters,
// 81-255 a single character.
Str<255> repeat_char(std::uint8_t count, char ch);
// Offset of the cell of (column, row) from video_base:0000, in 16-bit
// arithmetic that wraps (column 0 is the last cell of the previous row).
std::uint16_t cell_offset(std::uint8_t column, std::uint8_t row);

// Writes every character of text with attr into consecutive cells from
// (column, row).
void put_text(std::uint8_t column, std::uint8_t row, std::uint8_t attr, std::string_view text);
// The text cut to 80 characters, in the colours fg on bg.
void write_at(std::uint8_t column, std::uint8_t row, std::uint8_t fg, std::uint8_t bg,
              std::string_view text);
// The text cut to 80 characters, centred on the row (column 40 - length div 2,
// and column 1 for a full 80-character text).
void write_centred(std::uint8_t row, std::uint8_t fg, std::uint8_t bg, std::string_view text);
// The text cut to 80 characters, centred between the two columns (an odd
// spare column goes to the right); a text at least as wide as the span starts
// at the left column and is not cut to it.
void write_between(std::uint8_t left, std::uint8_t right, std::uint8_t row, std::uint8_t fg,
                   std::uint8_t bg, std::string_view text);

// Fills the rectangle with spaces in fg on bg; a right column above 80 is
// taken as 80.
void clear_area(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                std::uint8_t fg, std::uint8_t bg);
// Draws the frame whose corners are the four given cells.
void draw_box(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
              std::uint8_t fg, std::uint8_t bg, BorderStyle style);
// draw_box, then clear_area of the inside.
void draw_filled_box(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                     std::uint8_t fg, std::uint8_t bg, BorderStyle style);
// A horizontal line from the smaller to the larger column, both included.
void draw_hline(std::uint8_t first, std::uint8_t second, std::uint8_t row, std::uint8_t fg,
                std::uint8_t bg, BorderStyle style);

// Module start-up: detects the adapter. Runs first of the toolkit's start-ups.
void screen_init();

} // namespace screen
