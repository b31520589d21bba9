// The conversion driver: one call converts a whole QBook export file. Each
// recipe block, framed by lines holding "-BEGIN" and "-END" with "TITLE:" and
// "KEYWORDS:" lines before its body, is built line by line and at its end
// marker routed to exactly one place: the Meal-Master export file,
// "QB2COL.TXT" (double-column recipes), "TEXTONLY.TXT" (no ingredients) or
// "TOOLONG.TXT" (a quantity wider than seven columns). The last two are
// created on first use into the shell's side-file variables.
#pragma once

#include "platform/text_file.h"

namespace convert {

// Reads the measure table, then the input to its end. All four files are
// open and stay open; the shell closes them and the side files.
void convert_recipes(platform::TextFile& measure_file, platform::TextFile& input_file,
                     platform::TextFile& export_file, platform::TextFile& two_column_file);

} // namespace convert
