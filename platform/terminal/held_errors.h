// Standard error held off the screen: while the program's screen is on the
// terminal, what anything writes to file descriptor 2 (a library's warning,
// such as the sound library's "Failed to create secure directory") goes to a
// private file instead, and is written to the real standard error once the
// terminal is restored.
#pragma once

namespace terminal::held_errors {

// From now on writes to file descriptor 2 are kept. Does nothing when they
// are kept already, or when no private file can be made.
void hold();
// File descriptor 2 is standard error again, and what was kept is written
// to it. Safe in a signal handler.
void release();

} // namespace terminal::held_errors
