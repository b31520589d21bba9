#include "shell/run/batch.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "shell/run/conversion_run.h"

#include <initializer_list>
#include <string_view>

namespace shell {

namespace {

constexpr std::string_view usage_line = "usage: larder-batch INPUT EXPORT";

[[noreturn]] void usage_error(std::string_view why) {
  host::write_standard_error(std::string(why) + std::string(usage_line) + "\n");
  platform::exit_program(2);
}

[[noreturn]] void show_help() {
  for (const std::string_view line : std::initializer_list<std::string_view>{
           usage_line,
           "Converts the QBook export file INPUT into the Meal-Master file EXPORT, with",
           "the measure table MEASURE.TXT, all in the current directory. Recipes that",
           "cannot be converted cleanly go to QB2COL.TXT, TEXTONLY.TXT and TOOLONG.TXT,",
           "their problems to ERRORS.TXT.",
           "Exit status: 0 converted, 1 not converted, 2 wrong command line.",
           "  --help     show this help",
           "  --version  show the version",
           "See larder-batch(1).",
       })
    platform::console::write_line(line);
  platform::exit_program(0);
}

// A name longer than the field that holds it would be cut and then name
// another file.
bool fits(std::string_view name) {
  return !name.empty() &&
         name.size() <= static_cast<std::size_t>(decltype(Run::input_name)::capacity);
}

} // namespace

void run_batch(int argc, char** argv) {
  platform::console::use_standard_output();
  if (argc == 2 && argv[1] == std::string_view("--help")) show_help();
  if (argc == 2 && argv[1] == std::string_view("--version")) {
    platform::console::write_line("larder-batch " LARDER_VERSION);
    platform::exit_program(0);
  }
  if (argc != 3) usage_error("");
  const std::string input = platform::from_host_text(argv[1]),
                    output = platform::from_host_text(argv[2]);
  if (!fits(input) || !fits(output)) usage_error("larder-batch: empty or over-long file name\n");

  // A script's existing export file is kept when the run cannot convert:
  // the inputs are checked before anything is created or emptied.
  Run run;
  announce_input(run, input);
  if (!run.input_found || refuse_input(run) || !open_measure_table(run)) platform::exit_program(1);
  run.export_name = output;
  if (refuse_export_name(run)) platform::exit_program(1);
  platform::exit_program(run_conversion(run) ? 0 : 1);
}

} // namespace shell
