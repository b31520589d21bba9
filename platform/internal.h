// What the parts of the virtual PC (and its backends) tell each other, kept
// out of the headers the programs use.
#pragma once

#include <cstddef>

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

// Fresh starts of the parts reset_machine() puts together.
void reset_console();
void reset_dos();
void reset_heap(std::size_t budget);

} // namespace platform
