// The conversion run shared by larder-batch and the interactive larder: the
// found line for the input, the refusal of names that would destroy one of
// the run's own files, the opening of the four conversion files, and the
// conversion with its closing report. The interactive program adds only its
// window, the export-name prompt and the wait for Enter around these steps.
//
// Safe file handling: before anything is created or emptied, an input that
// is one of the side files the run writes is refused (it would be emptied),
// and so is an export name that denotes the input, "MEASURE.TXT" or a file
// the run writes, and a pair of the run's fixed files that are one file (see
// platform/file_identity.h for when two names denote the same file); so are
// the files that platform/written_file.h does not write (links, pipes and
// other users' files). Every file written replaces the earlier one only when
// the run has written all of it (or stops on a signal), so a run that dies
// otherwise leaves the earlier files as they were.
#pragma once

#include "convert/convert.h"
#include "platform/short_string.h"

#include <string_view>

namespace shell {

// One conversion run: the names it was given and its files.
struct Run {
  platform::Str<255> input_name;
  platform::Str<255> export_name;
  bool input_found = false; // the input could be opened when it was announced
  convert::RunFiles files;
};

// Takes the input name, opens the input for the conversion and writes
// "Found Input file " and the name, or "Input file not Found ! ".
void announce_input(Run& run, std::string_view input_name);

// Opens "MEASURE.TXT" unless it is open, or writes a line naming it.
bool open_measure_table(Run& run);

// Whether "QB2COL.TXT" and the export file can be created, found without
// creating or emptying either; else writes the line that run_conversion would
// write for the first that cannot.
bool outputs_creatable(const Run& run);

// When the input is one of the files the run empties, writes a line asking
// the user to rename it and returns true.
bool refuse_input(const Run& run);

// When two of the run's fixed files are one file, or one that the run
// writes is a symbolic link, is not a regular file or, in a sticky
// world-writable directory, belongs to another user (see
// platform/written_file.h), writes a line that says so and one of advice,
// and returns true. Found before anything is created or emptied.
bool refuse_run_files();

// When the export name would empty or interleave the input or one of the
// run's fixed files, or leads through another user's link or to another
// user's file in a sticky world-writable directory, writes a line that says
// so and returns true.
bool refuse_export_name(const Run& run);

// Takes the lock on the current directory's run files for the time of the
// conversion and its report, or writes that another conversion runs there
// and returns Outcome::not_run; removes the temporary files that ended runs
// left there and beside the export. Then opens "QB2COL.TXT",
// the export file and "MEASURE.TXT", in this order (the
// export only when "QB2COL.TXT" opened), writes a line naming each file that
// could not be opened (an export that another run writes, from any
// directory, is refused as the directory's lock is), says once when the host
// offers no lock, and converts when these and the input are open: the
// converter's lines, every output written out and put in place, "Finished",
// then a line for each side file written and
// one for each side file or log that could not be created, with the number
// of recipes it could not take.
enum class Outcome {
  not_run,
  converted,
  recipes_lost, // converted, but a side file or the log could not take some recipes
};
Outcome run_conversion(Run& run);

} // namespace shell
