// What the parts of the virtual PC (and its backends) tell each other, kept
// out of the headers the programs use.
#pragma once

#include "platform/line_walk.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// Shows the active video page and the BIOS cursor to the host now.
void present_screen();

// Writes out the console output held for standard output; false when the
// write failed. The held output is dropped either way.
bool write_out_standard_output();
// The same where a failure ends the program (as it ends, or before a read
// waits for input): run-time error 101, reported at the console write that
// was the last.
void write_out_standard_output_or_fail();

// The text reader's scan for line ends: the stop bits (CR, LF, 1Ah) of
// blocks of 64 bytes, bit i of a block's word for its byte i, by the walk
// given (which the processor must have). Either walk gives the same bits;
// the reader takes the run's line_walk().
void mark_stops(const char* bytes, std::uint64_t* stops, std::size_t blocks, LineWalk walk);

// Fresh starts of the parts reset_machine() puts together.
void reset_console();
void reset_dos();
void reset_heap(std::size_t budget);

} // namespace platform
