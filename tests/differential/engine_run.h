// One conversion by an engine (the converter's convert_recipes, or the plain
// engine's) in the current directory, as the shell runs it: the measure table
// and the export written as MEASURE.TXT and INPUT.TXT, the four files opened,
// the conversion, every file closed, and what the run left read back. The
// caller captures the console; both engines are run alike, so that their
// outputs can be compared byte for byte.
#pragma once

#include "convert/convert.h"
#include "convert/output_options.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace differential {

using Engine = void (*)(convert::RunFiles& files);

// The files a run may write, in a fixed order.
inline constexpr std::array<std::string_view, 5> output_names = {
    "OUT.MMF", "QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"};

struct Outputs {
  // Each file's bytes, and whether it exists.
  std::array<std::string, output_names.size()> files;
  std::array<bool, output_names.size()> exists{};
  // The recipes each created-on-use file could not take (TEXTONLY.TXT,
  // TOOLONG.TXT, ERRORS.TXT), and whether a recipe went to QB2COL.TXT.
  std::array<std::int32_t, 3> recipes_dropped{};
  bool two_column_seen = false;
};

// How a run is set up besides its input: the output options, and a run file
// that cannot be created (a directory of its name is in the way), or none.
struct RunSetup {
  convert::OutputOptions options;
  std::string_view blocked; // "", or one of TEXTONLY.TXT, TOOLONG.TXT, ERRORS.TXT
};

// Runs the engine in the current directory, which must hold no run files.
// False when a file could not be written or opened (reason says which).
bool run_engine(Engine engine, std::string_view measure_table, std::string_view export_text,
                const RunSetup& setup, Outputs& outputs, std::string& reason);

// Removes what run_engine made in the current directory.
void clean_directory();

// What differs between two runs' outputs (with the two consoles), empty when
// nothing does: the first file that differs, and where.
std::string difference(const Outputs& product, std::string_view product_console,
                       const Outputs& plain, std::string_view plain_console);

} // namespace differential
