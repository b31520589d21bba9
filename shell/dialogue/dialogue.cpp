/*
 * Passes the programs' dialogue to the platform console, one whole line per answer.
 */
#include "shell/dialogue/dialogue.h"

#include "platform/console.h"

namespace shell {

void prompt_line(std::string_view prompt, platform::Str<255>& answer) {
  platform::console::write(prompt);
  platform::console::write(" ");
  platform::console::read_line(answer);
}

void set_screen_window(int left, int top, int right, int bottom, int background, int text_colour) {
  platform::console::window(left, top, right, bottom);
  platform::console::text_background(background);
  platform::console::text_color(text_colour);
  // Comes last so that the clearing covers the new window, not the previous one, and uses the
  // colours just set.
  platform::console::clear_window();
}

void wait_for_enter() {
  platform::console::write("Press ENTER to continue. ");
  platform::Str<255> discarded;
  platform::console::read_line(discarded);
}

} // namespace shell
