// The two ways of the per-line walks: a byte at a time (portable; the text
// reader's line-end scan then goes 16 bytes a step with SSE2 where the
// processor is x86-64), or 32 columns a step with AVX2. Both give the same
// results; a run uses one of them for the converter's line walk and the text
// reader's line-end scan alike: the quickest the processor has, unless the
// environment variable LARDER_LINE_WALK names one ("bytes" or "vectors"), as
// a diagnostic aid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class LineWalk : std::uint8_t { bytes, vectors };

bool processor_has(LineWalk walk);
std::string_view name_of(LineWalk walk);

// The walk of this run.
LineWalk line_walk();
// Makes the walk, which the processor must have, the walk of this run.
void use_line_walk(LineWalk walk);

// Takes the walk LARDER_LINE_WALK names, when it is set. Gives what is wrong
// with its value (a walk it does not name, or one the processor lacks), or
// an empty text.
std::string use_line_walk_of_environment();

} // namespace platform
