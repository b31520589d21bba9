// The columns of a line's text that hold a character, as a column set: one
// compare per 16 columns where the processor has SSE2.
#pragma once

#include "convert/classify.h"

#include <cstddef>

namespace convert {

// The columns among the first count characters of the text (as far as its
// length) that hold c.
ColumnMask columns_holding(char c, const Str<line_width>& text, std::size_t count);
// The plain way of columns_holding, which tests hold it to: a column at a
// time.
ColumnMask columns_holding_by_column(char c, const Str<line_width>& text, std::size_t count);

} // namespace convert
