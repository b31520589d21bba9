#include "shell/run/batch.h"

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "shell/options/command_line.h"
#include "shell/run/conversion_run.h"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

namespace {

constexpr std::string_view program = "larder-batch";
constexpr std::string_view usage_line = "usage: larder-batch [OPTION]... INPUT EXPORT";

int exit_code(Outcome outcome) {
  switch (outcome) {
  case Outcome::converted: return 0;
  case Outcome::not_run: return 1;
  case Outcome::recipes_lost: return 3;
  }
  return 1;
}

[[noreturn]] void show_help() {
  std::vector<std::string_view> lines = {
      usage_line,
      "Converts the QBook export file INPUT into the Meal-Master file EXPORT, with",
      "the measure table MEASURE.TXT. Recipes that cannot be converted cleanly go",
      "to QB2COL.TXT, TEXTONLY.TXT and TOOLONG.TXT, their problems to ERRORS.TXT.",
      "INPUT and EXPORT may be anywhere; MEASURE.TXT, the side files and",
      "ERRORS.TXT are those of the current directory.",
      "Exit status: 0 converted, 1 not converted, 2 wrong command line, 3 converted",
      "but a side file or ERRORS.TXT could not be created (the lines name it).",
      "Options, before the file names:",
  };
  lines.insert(lines.end(), option_help().begin(), option_help().end());
  lines.push_back("See larder-batch(1).");
  show_and_leave(lines);
}

// A name longer than the field that holds it would be cut and then name
// another file.
bool fits(std::string_view name) {
  return !name.empty() &&
         name.size() <= static_cast<std::size_t>(decltype(Run::input_name)::capacity);
}

// A name from the command line as the program sees it. One that code page
// 437 cannot spell would become another name, so it is refused, with the
// 8.3 name that reaches the same file when there is one.
std::string dos_name(const std::string& host_name) {
  std::string dos;
  if (platform::from_host_text(host_name, dos)) return dos;
  const std::string short_path = platform::short_path_of(host_name);
  usage_error(program,
              host_name + ": code page 437 cannot spell this name; " +
                  (short_path.empty() ? "give one it can spell"
                                      : "give its 8.3 name, " + short_path + ", instead"),
              usage_line);
}

} // namespace

void run_batch(int argc, char** argv) {
  platform::console::use_standard_output();
  const CommandLine command_line = read_command_line(argc, argv);
  if (!command_line.error.empty()) usage_error(program, command_line.error, usage_line);
  take_line_walk_of_environment(program, usage_line);
  if (command_line.request == CommandLine::Request::help) show_help();
  if (command_line.request == CommandLine::Request::version) show_version(program);
  if (command_line.names.size() != 2) usage_error(program, "", usage_line);
  const std::string input = dos_name(command_line.names[0]),
                    output = dos_name(command_line.names[1]);
  if (!fits(input) || !fits(output))
    usage_error(program, "empty or over-long file name", usage_line);

  // A run that cannot convert creates or empties nothing (a script's export
  // and QB2COL.TXT of an earlier run are kept): the inputs are opened and the
  // outputs checked before anything is created or emptied.
  Run run;
  run.files.options = command_line.output;
  announce_input(run, input);
  if (!run.input_found || refuse_input(run) || !open_measure_table(run)) platform::exit_program(1);
  run.export_name = output;
  if (refuse_export_name(run) || refuse_run_files() || !outputs_creatable(run))
    platform::exit_program(1);
  platform::exit_program(exit_code(run_conversion(run)));
}

} // namespace shell
