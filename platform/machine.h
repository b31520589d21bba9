// The virtual PC's configuration and start. The programs start the host's
// machine (VGA in mode 3, a mouse, the rows of the host's screen, 4 MiB
// heap); tests choose other machines through the scripted backend.
#pragma once

#include <cstddef>

namespace platform {

enum class Adapter { mono, cga, ega, vga };

struct MachineConfig {
  Adapter adapter = Adapter::vga;
  bool mouse = true;
  int screen_rows = 25;
  std::size_t heap_budget = 4 * 1024 * 1024;
};

// Resets every part of the machine (video memory, BIOS state, keyboard,
// mouse, console, heap, open searches) to a fresh start with this
// configuration.
void reset_machine(const MachineConfig& config);
// The same with the default configuration and the rows the host shows.
void reset_machine();
const MachineConfig& machine_config();

} // namespace platform
