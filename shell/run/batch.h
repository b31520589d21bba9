// larder-batch INPUT EXPORT: converts one QBook export file in the current
// directory without a screen, for scripts and tests. Console lines go to
// standard output. Exit codes: 0 after a conversion, 1 when it could not run
// (a file that could not be opened, a name refused because the run would
// destroy a file, or another conversion in the directory), 2 for a wrong
// command line, 3 after a conversion in which a side file or the log could
// not be created (so recipes or their problems were not kept), and the
// run-time error number after a fatal I/O error. "larder-batch --help" and "larder-batch --version"
// print the usage and the version to standard output and exit 0.
#pragma once

namespace shell {

[[noreturn]] void run_batch(int argc, char** argv);

} // namespace shell
