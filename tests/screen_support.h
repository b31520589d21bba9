// Helpers of the screen toolkit's tests: a run on the scripted backend after
// the toolkit's start-ups, and machines to run on.
#pragma once

#include "platform/machine.h"
#include "platform/scripted/harness.h"
#include "screen/cursor.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/video.h"

#include <functional>
#include <string>

namespace screen_test {

inline platform::MachineConfig machine(platform::Adapter adapter = platform::Adapter::vga,
                                       bool mouse = false, int rows = 25) {
  platform::MachineConfig config;
  config.adapter = adapter;
  config.mouse = mouse;
  config.screen_rows = rows;
  return config;
}

// Runs body after the toolkit's start-ups, in the order the programs run them.
inline scripted::Result run_toolkit(const std::function<void()>& body,
                                    const scripted::Script& script = {},
                                    const platform::MachineConfig& config = machine()) {
  return scripted::run(
      [&] {
        screen::screen_init();
        screen::mouse_init();
        screen::cursor_init();
        screen::line_input_init();
        body();
      },
      script, config);
}

// Fills every row with dots, so untouched cells show as '.'.
inline void fill_with_dots() {
  for (int row = 1; row <= screen::screen_rows(); ++row)
    screen::put_text(1, static_cast<std::uint8_t>(row), 0x07, std::string(80, '.'));
}

} // namespace screen_test
