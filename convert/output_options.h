// The choices of how a run writes its export file and its log, which the
// user makes on the command line. The defaults are the record layout's own.
#pragma once

#include "platform/text_file.h"

namespace convert {

// The line that ends every record: the layout's 80 dashes, or "-----", the
// only end that strict importers (such as AnyMeal) recognise.
enum class EndLine { long_dashes, short_dashes };

struct OutputOptions {
  EndLine end_line = EndLine::long_dashes;
  // The export file's and the log's; the side files are always code page 437.
  platform::Charset charset = platform::Charset::cp437;
  // Records written only with lines that importers which read Meal-Master
  // field by field take as the record states them (convert/strict_record.h).
  bool strict = false;
};

} // namespace convert
