// take_line: a body line's working copies made in one walk over it, a byte
// at a time or 32 columns at a time (see platform/line_walk.h).
#pragma once

#include "convert/classify.h"
#include "platform/line_walk.h"

namespace convert {

using platform::LineWalk;

// A walk over a line whose line_length is set.
using Walk = void (*)(LineWork& line, Str<80>& taken);

// The walk of the given way, which the processor must have.
Walk walk_by(LineWalk walk);
// The walk of this run (platform::line_walk()).
Walk walk_of_run();

// Takes the line read into raw_line: 80 blanks are the empty line. Sets
// line_length, and in one walk upper_line (upper case, padded with blanks to
// 80 columns), upper_chars, the signature (class codes, blanks beyond the
// line's end), its class columns, and taken: a copy of raw_line as taken
// (the recipe block keeps its lines so), whose bytes beyond its length are
// undefined. taken is not raw_line.
void take_line(LineWork& line, Walk walk, Str<80>& taken);
inline void take_line(LineWork& line, Str<80>& taken) {
  take_line(line, walk_of_run(), taken);
}

// The class columns of the line's signature (line_length set, blanks beyond
// it) a column at a time: the plain way of the byte walk's, which tests hold
// it to.
void take_class_columns_by_column(LineWork& line);

} // namespace convert
