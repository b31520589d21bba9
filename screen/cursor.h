// The text cursor (position and shape through the BIOS), the three shapes the
// line editor and the file picker switch between, block copies of screen
// cells between video memory and ordinary memory, and two screen facts.
//
// All positions are screen coordinates (1-based), independent of any console
// window: a position read with find_cursor is put back with place_cursor, a
// shape with set_cursor_shape.
#pragma once

#include "screen/video.h"

#include <cstdint>

namespace screen {

// Number of text rows of the screen (25 on a standard screen), taken at
// start-up from the console window.
std::uint8_t screen_rows();
// Attribute of window shadows: 8, dark grey on black.
std::uint8_t shadow_attr();

// The cursor of the active display page; the scan lines without their
// visibility bits, so a hidden cursor reads back with its lines only.
void find_cursor(std::uint8_t& column, std::uint8_t& row, std::uint8_t& start_line,
                 std::uint8_t& end_line);
void place_cursor(std::int16_t column, std::int16_t row);
void set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line);
// Insert-mode shape: lines 8-13 on a monochrome screen, 4-7 otherwise.
void set_half_cursor();
// Overwrite-mode shape: lines 12-13 on a monochrome screen, 6-7 otherwise.
void set_line_cursor();
// Start line 14 after end line 0: no cursor shown.
void hide_cursor();

// Copies count cells (character byte, then attribute byte, as one word each)
// out of or into video memory; with snow_check on, each access to video
// memory waits for a retrace.
void copy_from_video(VideoAddress source, std::uint16_t* destination, std::uint16_t count);
void copy_to_video(const std::uint16_t* source, VideoAddress destination, std::uint16_t count);

// Module start-up: sets screen_rows and shadow_attr. Runs after screen_init
// and mouse_init.
void cursor_init();

} // namespace screen
