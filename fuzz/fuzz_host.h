// The host backend of the fuzz target: no screen, keyboard or sound. Console
// output is kept in memory for the target to check, and the end of a program
// comes back to the target as an exception instead of ending the process.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

// Where the runs of a converter target take place: a private temporary
// directory (removed when the program ends), and the directory the fuzzer
// was started in, open, whose paths (corpus, artifacts) are relative to it.
struct WorkPlaces {
  std::filesystem::path work_dir;
  int home = -1;
};

// The start of a converter target: the line walk LARDER_LINE_WALK names, the
// work places (the directory named larder-NAME-XXXXXX), and the machine
// started with the console on standard output; a conversion leaves the
// machine as it found it, so one start serves every run. Gives what went
// wrong, or an empty text.
std::string start_converter_target(std::string_view name, WorkPlaces& places);

} // namespace fuzz_host
