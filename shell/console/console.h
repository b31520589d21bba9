// Console and file operations shared by both programs.
#pragma once

#include "platform/short_string.h"
#include "platform/text_file.h"

#include <string_view>

namespace shell {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

// Binds the file to the name and creates it, emptying an existing file of
// that name; true when the I/O result is 0. A failure never stops the program.
bool open_for_writing(platform::TextFile& file, std::string_view name);
// Binds the file to the name and opens it for reading from its first line;
// true when the I/O result is 0.
bool open_for_reading(platform::TextFile& file, std::string_view name);

// Writes the prompt and one space without a line break, then reads one line
// typed by the user into the answer.
void prompt_line(std::string_view prompt, Str<255>& answer);

// Sets the console window to the rectangle (1-based, bounds included), sets
// the background colour, then the text colour, and clears the window.
void set_screen_window(int left, int top, int right, int bottom, int background, int text_colour);

// Writes "Press ENTER to continue. " and reads one line, which it discards.
void wait_for_enter();

} // namespace shell
