/*
 * Runs one small program end to end on the scripted machine, with output, a typed line, a tone and
 * an exit code, and checks what the harness recorded.
 */
#include "platform/console.h"
#include "platform/pc.h"
#include "platform/scripted/harness.h"

#include <gtest/gtest.h>

TEST(Smoke, RunsAProgram) {
  const auto result = scripted::run(
      [] {
        platform::console::write_line("Hello");
        Str<20> name;
        platform::console::read_line(name);
        platform::console::write_line(name.view());
        platform::sound(440);
        platform::delay(100);
        platform::no_sound();
        platform::exit_program(3);
      },
      scripted::Script().line("Ann"));
  EXPECT_EQ(result.exit_code, 3) << scripted::describe(result);
  // Row 2 holds the echoed input, row 3 the program's output.
  EXPECT_EQ(result.final_screen.row_text(3).substr(0, 3), "Ann");
  ASSERT_EQ(result.tones.size(), 1u);
  EXPECT_EQ(result.tones[0].length_ms, 100u);
  std::cout << scripted::describe(result).substr(0, 300);
}
