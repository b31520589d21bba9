// The conversion run shared by larder-batch and the interactive larder: the
// found line for the input, the refusal of names that would destroy one of
// the run's own files, the opening of the four conversion files, and the
// conversion with its closing report. The interactive program adds only its
// window, the export-name prompt and the wait for Enter around these steps.
//
// Safe file handling: before anything is created or emptied, an input that
// is one of the side files the run writes is refused (it would be emptied),
// and so is an export name that denotes the input, "MEASURE.TXT" or a file
// the run writes. Two names denote the same file when both exist as the same
// host file (device and inode), or when neither exists yet and both would be
// created under the same name in the same directory (DOS names match without
// regard to case, so one would later open the other).
#pragma once

#include <string_view>

namespace shell {

// Takes the input name and writes "Found Input file " and the name, or
// "Input file not Found ! ".
void announce_input(std::string_view name);

// When the input is one of the files the run empties, writes a line asking
// the user to rename it and returns true.
bool refuse_input();

// When export_name would empty or interleave the input or one of the run's
// fixed files, writes a line that says so and returns true.
bool refuse_export_name();

// Opens "QB2COL.TXT", the export file, "MEASURE.TXT" and the input, in this
// order (the export only when "QB2COL.TXT" opened, the input only when
// "MEASURE.TXT" did), writes a line naming each file that could not be
// opened, and converts when all four opened: the converter's lines,
// "Finished", then a line for each side file written. Returns whether the
// conversion ran.
bool run_conversion();

} // namespace shell
