// The larder program: the framed start-up screen, the choice of the input file
// in the file picker, and the interactive conversion run around the steps it
// shares with larder-batch (shell/run).
#pragma once

#include "convert/output_options.h"

#include <string_view>

namespace shell {

// The program's entry: reads the command line (the output options, or
// --help or --version, which print and end without starting the screen; a
// wrong one is a usage error, exit code 2), then runs larder with the options.
[[noreturn]] void larder_main(int argc, char** argv);

// Starts the modules, paints the screen, lets the user pick the input and runs
// the conversion with the options. Ends the program.
[[noreturn]] void run_larder(const convert::OutputOptions& options = {});

// Announces the input, asks for the export name until it is given and
// allowed, converts with the options, reports the side files, waits for
// Enter and leaves a cleared white-on-black full screen. Ends the program
// with exit code 0.
[[noreturn]] void run_with_input(std::string_view name, const convert::OutputOptions& options);

} // namespace shell
