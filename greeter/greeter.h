// The companion program: greets the user by name, shows a page about the
// Marrowby bulletin board, then its contact details while a tune plays.
#pragma once

#include <array>

namespace greeter {

struct Note {
  int hertz;
  int milliseconds;
};

// The tune of the closing screen: 63 notes, 19,200 ms, played with no gaps.
extern const std::array<Note, 63> closing_melody;

// The program: reads the name, greets, shows the board's page and ends
// through platform::exit_program with exit code 0.
[[noreturn]] void run_greeter();

// Writes the board's contact details in the current window, plays the tune
// under a blinking notice, then pauses five seconds.
void show_board_info();

} // namespace greeter
