/*
 * Runs one interactive recipe conversion on a full text screen, from the command line to the exit.
 * larder_options works from the arguments and environment alone, and either returns the output
 * options or ends the program with help, the version or a usage error. run_larder then prepares
 * the screen and picker and passes the chosen name to run_with_input, which carries a single Run
 * through to the conversion and ends the program itself. Modules must be started before painting,
 * because direct screen writes need the video segment found at start-up.
 */
#include "shell/larder/larder.h"

#include "picker/picker.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/pc.h"
#include "screen/cursor.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/video.h"
#include "shell/dialogue/dialogue.h"
#include "shell/options/command_line.h"
#include "shell/run/conversion_run.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

namespace console = platform::console;
using platform::Str;

namespace {

constexpr int black = 0, blue = 1, green = 2, red = 4, white = 15;
constexpr std::string_view program_banner = "   ";

// The picker could not run at all, and asking again would fail the same way.
constexpr int picker_failed_exit_code = 1;

std::int16_t picker_status = 0;

void start_modules() {
  // The picker's fields hold 80 characters: a deeper start directory is D:\.
  platform::substitute_deep_current_dir();
  // The order matters: screen_init goes first, mouse_init needs it done, cursor_init needs both,
  // and line_input_init closes the toolkit's start-ups.
  screen::screen_init();
  screen::mouse_init();
  screen::cursor_init();
  screen::line_input_init();
  picker::picker_init();
  picker_status = 0;
}

// The inner window is left current, green on black, for the run's console
// lines; the hint lines stand in it until the run clears it.
void paint_start_screen() {
  console::clear_window();
  set_screen_window(1, 1, 80, 25, black, white);
  console::clear_window();
  // The windows nest: this one leaves columns 79-80 and row 25 black, and the next, at columns
  // 3-76 and rows 3-23, leaves a red border two cells wide at the left, top and right and one row
  // high at the bottom.
  set_screen_window(1, 1, 78, 24, red, blue);
  console::write_line(program_banner);
  set_screen_window(3, 3, 76, 23, black, green);
  // Takes the text colour before the background, the reverse of set_screen_window, and a screen
  // row, not a window row. The 66 characters start at column 40 - 33 = 7 and end at 72, inside the
  // window.
  screen::write_centred(21, white, black,
                        "Select Qbook file by pressing Enter or by inputting the file name.");
  screen::write_centred(22, white, black,
                        "Press F1 to see a list of the sorting keys and features.");
}

void configure_picker() {
  picker::settings.long_format = false;
  picker::settings.initial_sort_mode = picker::sort_name;
  picker::settings.short_columns = 2;
  picker::settings.list_rows = 10;
  picker::settings.top_row = 4;
  picker::settings.show_info_panel = false;
  picker::settings.help_key = "Ctrl-C";
  picker::settings.help_key_action = "leave larder";
}

// Any status but pick_no_memory gets the directory message, so callers pass only the two failure
// statuses.
[[noreturn]] void end_without_picker(std::int16_t status) {
  if (status == picker::pick_no_memory)
    platform::exit_program(picker_failed_exit_code,
                           "larder: not enough memory to open the file picker.\n");
  const std::string reason = platform::current_dir_failure();
  platform::exit_program(picker_failed_exit_code, "larder: the current directory cannot be read" +
                                                      (reason.empty() ? "" : ": " + reason) +
                                                      ".\n");
}

// Cancelling, or leaving the prompt of an empty listing empty, brings the
// picker back.
Str<80> pick_input_name() {
  Str<80> name;
  do {
    name = picker::pick_file("*.*", picker_status);
    if (picker_status == picker::pick_no_memory || picker_status == picker::pick_no_current_dir)
      end_without_picker(picker_status);
  } while (name.empty());
  return name;
}

// Asks again after an empty answer and after a name the run refuses.
void ask_export_name(Run& run) {
  // An empty answer short-circuits the test, so refuse_export_name is not called with an empty
  // name.
  do {
    prompt_line("Export File Name?", run.export_name);
  } while (run.export_name.empty() || refuse_export_name(run));
}

constexpr std::string_view program = "larder";
constexpr std::string_view usage_line = "usage: larder [OPTION]...";

constexpr std::string_view help_before_options[] = {
    usage_line,
    "Converts a QBook recipe export into a Meal-Master file, on a full screen:",
    "choose the export in the file picker, then type the name of the file to",
    "write. MEASURE.TXT, the side files and ERRORS.TXT are those of the current",
    "directory. For scripts, see larder-batch.",
    "Options:",
};

constexpr std::string_view help_after_options[] = {
    "Keys:",
    "  arrows            move the bar in the file picker",
    "  Enter             choose the file under the bar, or enter the directory",
    "  F1                list the picker's sort keys and other keys",
    "  Esc               leave a box or the picker; the picker comes back at once,",
    "                    since a file must be chosen",
    "  Ctrl-C            leave larder; before the conversion nothing is written,",
    "                    during it every file keeps the records converted so far,",
    "                    each one whole",
    "See larder(1).",
};

[[noreturn]] void show_help() {
  std::vector<std::string_view> lines(std::begin(help_before_options),
                                      std::end(help_before_options));
  // Both option_help calls give a span over the same static vector, so begin and end belong
  // together.
  lines.insert(lines.end(), option_help().begin(), option_help().end());
  lines.insert(lines.end(), std::begin(help_after_options), std::end(help_after_options));
  show_and_leave(lines);
}

} // namespace

convert::OutputOptions larder_options(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv);
  if (!command_line.error.empty()) usage_error(program, command_line.error, usage_line);
  // Comes before the version request because show_version prints the line walk in force; a bad
  // environment value therefore ends even --help with a usage error.
  take_line_walk_of_environment(program, usage_line);
  if (command_line.request == CommandLine::Request::help) show_help();
  if (command_line.request == CommandLine::Request::version) show_version(program);
  if (!command_line.names.empty())
    usage_error(program,
                "larder takes no file names; choose the input in its file picker, or "
                "use larder-batch",
                usage_line);
  return command_line.output;
}

void run_larder(const convert::OutputOptions& options) {
  start_modules();
  paint_start_screen();
  configure_picker();
  // The returned Str<80> is a temporary that lives to the end of this statement, so the view stays
  // valid for the whole run.
  run_with_input(pick_input_name(), options);
}

void run_with_input(std::string_view name, const convert::OutputOptions& options) {
  console::clear_window();
  Run run;
  run.files.options = options;
  announce_input(run, name);
  // A refused input, or refused run files later, skips the conversion but still reaches the wait
  // for Enter and exit code 0.
  if (!refuse_input(run)) {
    ask_export_name(run);
    if (!refuse_run_files()) run_conversion(run);
  }
  // Without this wait the clearing below would wipe the run's messages before the user could read
  // them.
  wait_for_enter();
  console::clear_window();
  set_screen_window(1, 1, 80, 25, black, white);
  platform::exit_program(0);
}

} // namespace shell
