// The conversion driver: one call converts a whole QBook export file. Each
// recipe block, framed by lines holding "-BEGIN" and "-END" with "TITLE:" and
// "KEYWORDS:" lines before its body, is built line by line and at its end
// marker routed to exactly one place: the Meal-Master export file,
// "QB2COL.TXT" (double-column recipes), "TEXTONLY.TXT" (no ingredients) or
// "TOOLONG.TXT" (a quantity wider than its column). The last two, and the
// log "ERRORS.TXT", are created on first use.
#pragma once

#include "convert/output_options.h"
#include "platform/text_file.h"

#include <cstdint>
#include <string_view>

namespace convert {

// The fixed names of a run's files, all in the current directory.
namespace run_file_name {
inline constexpr std::string_view measure = "MEASURE.TXT";
inline constexpr std::string_view two_column = "QB2COL.TXT";
inline constexpr std::string_view text_only = "TEXTONLY.TXT";
inline constexpr std::string_view too_long = "TOOLONG.TXT";
inline constexpr std::string_view log = "ERRORS.TXT";
} // namespace run_file_name

// The fixed files a run creates, and so empties.
inline constexpr std::string_view created_run_files[] = {
    run_file_name::two_column, run_file_name::text_only, run_file_name::too_long,
    run_file_name::log};

// A file that the converter creates when it first has something for it. When
// it cannot be created, what was meant for it is dropped, the recipe is
// counted, and the next use tries again.
struct CreatedOnUse {
  explicit CreatedOnUse(std::string_view file_name) : name(file_name) {}
  std::string_view name;
  platform::TextFile file;
  bool opened = false;
  platform::Charset charset = platform::Charset::cp437; // how it is written
  std::int32_t recipes_dropped = 0;                     // recipes whose lines it could not take
  std::int32_t last_dropped = 0;                        // the number of the last of them
};

// The files of one conversion run. The caller opens the first four, the
// converter creates the other three on first use; the caller closes every
// file that is open afterwards.
struct RunFiles {
  platform::TextFile measure;     // "MEASURE.TXT", read
  platform::TextFile input;       // the QBook export, read
  platform::TextFile export_file; // the Meal-Master output, written
  platform::TextFile two_column;  // "QB2COL.TXT", written
  CreatedOnUse text_only{run_file_name::text_only};
  CreatedOnUse too_long{run_file_name::too_long};
  CreatedOnUse log{run_file_name::log};
  bool two_column_seen = false; // a recipe went to "QB2COL.TXT"
  // The user's choices for the export file (which the caller opens with its
  // charset) and the log; the side files are always code page 437.
  OutputOptions options;
};

// Reads the measure table, then the input to its end or until a stop is asked
// for (platform/stop_signals.h), which it takes between two lines. Between
// records it serves the host's events (platform/host_events.h).
void convert_recipes(RunFiles& files);

// Creates the file unless it is open already; whether it is open now. When
// it is not, recipe recipe_number counts among the recipes it dropped.
bool open_on_first_use(CreatedOnUse& file, std::int32_t recipe_number);

} // namespace convert
