// The files, file names and flags of the conversion run, shared by the run
// that opens and closes them and the converter that writes to them.
#pragma once

#include "platform/short_string.h"
#include "platform/text_file.h"

#include <cstdint>

namespace shell {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

extern platform::TextFile input_file;      // the QBook export, read
extern platform::TextFile export_file;     // the Meal-Master output, written
extern platform::TextFile measure_file;    // "MEASURE.TXT", read
extern platform::TextFile two_column_file; // "QB2COL.TXT", written
extern platform::TextFile log_file;        // "ERRORS.TXT", created on first report
extern platform::TextFile text_only_file;  // "TEXTONLY.TXT", created on first use
extern platform::TextFile too_long_file;   // "TOOLONG.TXT", created on first use

extern Str<255> input_name;
extern Str<255> export_name;

// 0 or 1.
extern std::int16_t log_opened;       // "ERRORS.TXT" was created in this run
extern std::int16_t text_only_opened; // "TEXTONLY.TXT" was created
extern std::int16_t too_long_opened;  // "TOOLONG.TXT" was created
extern std::int16_t two_column_seen;  // a recipe went to "QB2COL.TXT"

// Clears the names and flags, as at program start-up. Files left open by an
// earlier run are released when they are opened again.
void reset_shared_state();

} // namespace shell
