// The command lines of larder and larder-batch, read the GNU way by the C
// library's getopt_long: the options come first, then the file names. A
// value follows its option after "=" or as the next argument, and an option's
// name may be shortened while it names one option only (--chars utf-8).
// "--" ends the options, so that a file name may start with "-"; before it,
// an argument that starts with "-" is an option, and so an error when it
// names none (a lone "-" too: the files are never standard input or output),
// also after a name. --help and --version stand alone; of an option given
// twice, the last counts.
//
// The output options: --end-line=long|short, --charset=cp437|utf-8 and
// --strict (see convert/output_options.h); --strict implies --end-line=short
// unless --end-line=long is given too. Help, version and usage errors are written
// without starting the screen, so they work where no terminal is.
#pragma once

#include "convert/output_options.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct CommandLine {
  enum class Request { run, help, version };
  Request request = Request::run;
  convert::OutputOptions output;
  std::optional<convert::EndLine> end_line; // as given; output.end_line is what it comes to
  std::vector<std::string> names;           // the arguments after the options, as given (host text)
  std::string error; // what is wrong with the command line; empty when nothing
};

CommandLine read_command_line(int argc, const char* const* argv);

// What is wrong with an option argument ("--name" or "--name=value") whose
// name is no option of names (given without their dashes), nor the start of
// exactly one: "unknown option ARGUMENT", or, when it starts several,
// "ambiguous option --NAME: --ONE or --OTHER".
std::string unknown_option(std::string_view argument, std::span<const std::string_view> names);

// The help lines that describe the options, the same in both programs.
std::span<const std::string_view> option_help();

// Writes the lines to standard output and ends the program with exit code 0.
[[noreturn]] void show_and_leave(std::span<const std::string_view> lines);

// "PROGRAM VERSION" and the line walk in use ("line walk: bytes") on
// standard output; exit code 0.
[[noreturn]] void show_version(std::string_view program);

// Takes the line walk that LARDER_LINE_WALK names (platform/line_walk.h); a
// value that names none, or one the processor lacks, is a usage error.
void take_line_walk_of_environment(std::string_view program, std::string_view usage_line);

// "PROGRAM: WHAT" (unless what is empty) and the usage line on standard
// error; exit code 2.
[[noreturn]] void usage_error(std::string_view program, std::string_view what,
                              std::string_view usage_line);

} // namespace shell
