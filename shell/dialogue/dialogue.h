// The console dialogue of both programs: the window they write in, a line
// typed after a prompt, and the wait for Enter.
#pragma once

#include "platform/short_string.h"

#include <string_view>

namespace shell {

// Writes the prompt and one space without a line break, then reads one line
// typed by the user into the answer.
void prompt_line(std::string_view prompt, platform::Str<255>& answer);

// Sets the console window to the rectangle (1-based, bounds included), sets
// the background colour, then the text colour, and clears the window.
void set_screen_window(int left, int top, int right, int bottom, int background, int text_colour);

// Writes "Press ENTER to continue. " and reads one line, which it discards.
void wait_for_enter();

} // namespace shell
