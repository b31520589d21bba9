// The host backend of the fuzz target: no screen, keyboard or sound. Console
// output is kept in memory for the target to check, and the end of a program
// comes back to the target as an exception instead of ending the process.
#pragma once

#include <string>

namespace fuzz_host {

// Thrown by host::leave with the program's exit code.
struct ProgramEnded {
  int code;
};

// Everything written to standard output and standard error since the last
// clear().
std::string& standard_output();
std::string& standard_error();
void clear();

} // namespace fuzz_host
