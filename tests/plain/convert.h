// The plain engine: the converter's rules written plainly, one step after
// another without the converter's fast paths, so that tests can compare what
// the converter makes with what these rules make, byte for byte. It takes the
// converter's run files (convert/convert.h) and writes the same files and
// console lines, but shares no code with the converter; it reads its input
// through a line reader of its own (tests/plain/plain_line_reader.h).
//
// One call converts a whole QBook export file. Each recipe block, framed by
// lines holding "-BEGIN" and "-END" with "TITLE:" and "KEYWORDS:" lines
// before its body, is built line by line and at its end marker routed to
// exactly one place: the Meal-Master export file, "QB2COL.TXT" (double-column
// recipes), "TEXTONLY.TXT" (no ingredients) or "TOOLONG.TXT" (a quantity
// wider than seven columns). The last two, and the log "ERRORS.TXT", are
// created on first use.
#pragma once

#include "convert/convert.h"
#include "convert/output_options.h"

#include <cstdint>

namespace plain {

using convert::CreatedOnUse, convert::EndLine, convert::OutputOptions, convert::RunFiles;
namespace run_file_name = convert::run_file_name;

// Reads the measure table, then the input to its end or until a stop is asked
// for (platform/stop_signals.h), which it takes between two lines. The files
// are opened and closed by the caller, as for convert::convert_recipes.
void convert_recipes(RunFiles& files);

// Creates the file unless it is open already; whether it is open now. When
// it is not, recipe recipe_number counts among the recipes it dropped.
bool open_on_first_use(CreatedOnUse& file, std::int32_t recipe_number);

} // namespace plain
