// The state of a scripted run, shared by the host seam and the harness.
#pragma once

#include "platform/scripted/harness.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scripted::backend {

// Thrown through the program to end a run; neither type derives from
// std::exception, so a program's own handlers do not catch them.
struct ProgramEnd {
  int code = 0;
};
struct ScriptRanOut {};

struct State {
  std::vector<Step> steps;
  std::size_t next = 0;        // the next step to deliver
  std::uint64_t now = 0;       // the virtual clock, in milliseconds
  std::uint64_t last_step = 0; // when the user took the last step (wait steps count from it)
  std::uint64_t idle_ms = 0;   // polling time with the script done
  std::uint8_t buttons = 0;    // mouse buttons held by the script
  int open_tone = -1;          // index of the tone still sounding, or -1
  Screen shown;                // the screen the host last presented
  Result result;
};

State& state();

// Ends the tone that is sounding, if any, at the current time.
void end_tone();

} // namespace scripted::backend
