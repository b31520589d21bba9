/*
 * Defines one process-wide set of files, names and flags; the reset leaves the files untouched.
 */
#include "shell/shared/shared.h"

namespace shell {

platform::TextFile input_file;
platform::TextFile export_file;
platform::TextFile measure_file;
platform::TextFile two_column_file;
platform::TextFile log_file;
platform::TextFile text_only_file;
platform::TextFile too_long_file;

Str<255> input_name;
Str<255> export_name;

// A flag added here also needs a line in reset_shared_state, or its value outlives the reset.
std::int16_t log_opened = 0;
std::int16_t text_only_opened = 0;
std::int16_t too_long_opened = 0;
std::int16_t two_column_seen = 0;

void reset_shared_state() {
  input_name = "";
  export_name = "";
  log_opened = 0;
  text_only_opened = 0;
  too_long_opened = 0;
  two_column_seen = 0;
}

} // namespace shell
