// The larder program: the framed start-up screen, the choice of the input file
// in the file picker, and the interactive conversion run around the steps it
// shares with larder-batch (shell/run).
#pragma once

#include "convert/output_options.h"

#include <string_view>

namespace shell {

// Reads the command line: the output options it gives; --help and --version
// print and end the program, a wrong one is a usage error (exit code 2).
// Needs neither the machine nor the screen, so it comes before both.
[[nodiscard]] convert::OutputOptions larder_options(int argc, char** argv);

// Starts the modules, paints the screen, lets the user pick the input and runs
// the conversion with the options. Ends the program.
[[noreturn]] void run_larder(const convert::OutputOptions& options = {});

// Announces the input, asks for the export name until it is given and
// allowed, converts with the options, reports the side files, waits for
// Enter and leaves a cleared white-on-black full screen. Ends the program
// with exit code 0.
[[noreturn]] void run_with_input(std::string_view name, const convert::OutputOptions& options);

} // namespace shell
