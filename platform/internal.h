// What the parts of the virtual PC (and its backends) tell each other, kept
// out of the headers the programs use.
#pragma once

#include <cstddef>

namespace platform {

// Shows the active video page and the BIOS cursor to the host now.
void present_screen();

// Fresh starts of the parts reset_machine() puts together.
void reset_console();
void reset_dos();
void reset_heap(std::size_t budget);

} // namespace platform
