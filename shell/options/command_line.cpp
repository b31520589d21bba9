#include "shell/options/command_line.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/line_walk.h"
#include "platform/text_file.h"

namespace shell {

namespace {

// Every value of an option, and what it chooses.
struct Choice {
  std::string_view option, value;
  void (*choose)(convert::OutputOptions& output);
};

constexpr Choice choices[] = {
    {"--end-line", "long",
     [](convert::OutputOptions& output) { output.end_line = convert::EndLine::long_dashes; }},
    {"--end-line", "short",
     [](convert::OutputOptions& output) { output.end_line = convert::EndLine::short_dashes; }},
    {"--charset", "cp437",
     [](convert::OutputOptions& output) { output.charset = platform::Charset::cp437; }},
    {"--charset", "utf-8",
     [](convert::OutputOptions& output) { output.charset = platform::Charset::utf8; }},
};

// Takes one option argument; returns what is wrong with it, or nothing.
std::string take_option(std::string_view argument, CommandLine& line) {
  const std::size_t equals = argument.find('=');
  const std::string name(argument.substr(0, equals));
  const bool has_value = equals != std::string_view::npos;
  if (name == "--help" || name == "--version") {
    if (has_value) return name + " takes no value";
    line.request = name == "--help" ? CommandLine::Request::help : CommandLine::Request::version;
    return {};
  }
  const std::string_view value = has_value ? argument.substr(equals + 1) : std::string_view();
  std::string known;
  for (const Choice& choice : choices) {
    if (choice.option != name) continue;
    if (has_value && value == choice.value) {
      choice.choose(line.output);
      return {};
    }
    known += (known.empty() ? "" : " or ") + name + "=" + std::string(choice.value);
  }
  if (known.empty()) return "unknown option " + std::string(argument);
  if (!has_value) return name + " needs a value: " + known;
  return "unknown value \"" + std::string(value) + "\" for " + name + ": " + known;
}

// Ends the program without showing the screen (which exit_program would),
// after any console lines still held for standard output. Output that could
// not be written is run-time error 101; an error message that could not be
// written changes nothing (the exit code already tells the error).
[[noreturn]] void leave_after_writing(bool to_error, const std::string& text, int code) {
  platform::console::flush();
  if (to_error)
    host::write_standard_error(text);
  else if (!host::write_standard_output(text))
    platform::run_time_error(platform::io_disk_write_error);
  host::restore();
  host::leave(code);
}

constexpr std::string_view option_help_lines[] = {
    "  --end-line=long   end every record with a line of 80 dashes (the default)",
    "  --end-line=short  end every record with \"-----\", for AnyMeal and other",
    "                    strict importers",
    "  --charset=cp437   write the export file and ERRORS.TXT in code page 437,",
    "                    the DOS character set (the default)",
    "  --charset=utf-8   write them in UTF-8, for managers that read UTF-8; the",
    "                    side files stay in code page 437",
    "  --help            show this help",
    "  --version         show the version",
};

} // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
  CommandLine line;
  int at = 1;
  bool ended_by_dashes = false;
  for (; at < argc && line.error.empty(); ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--") {
      ended_by_dashes = true;
      ++at;
      break;
    }
    if (!argument.starts_with("--")) break;
    line.error = take_option(argument, line);
  }
  if (!line.error.empty()) return line;
  // An option after a name would otherwise become a file of that name.
  for (; at < argc; ++at) {
    if (!ended_by_dashes && std::string_view(argv[at]).starts_with("--")) {
      line.error = "options come before the file names: " + std::string(argv[at]);
      return line;
    }
    line.names.emplace_back(argv[at]);
  }
  if (line.request != CommandLine::Request::run && argc != 2)
    line.error = line.request == CommandLine::Request::help ? "--help stands alone"
                                                            : "--version stands alone";
  return line;
}

std::span<const std::string_view> option_help() {
  return option_help_lines;
}

void show_and_leave(std::span<const std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) text += std::string(line) + "\n";
  leave_after_writing(false, text, 0);
}

void show_version(std::string_view program) {
  leave_after_writing(false,
                      std::string(program) + " " LARDER_VERSION "\nline walk: " +
                          std::string(platform::name_of(platform::line_walk())) + "\n",
                      0);
}

void take_line_walk_of_environment(std::string_view program, std::string_view usage_line) {
  if (const std::string error = platform::use_line_walk_of_environment(); !error.empty())
    usage_error(program, error, usage_line);
}

void usage_error(std::string_view program, std::string_view what, std::string_view usage_line) {
  // What names an argument, whose bytes must not act on the terminal.
  const std::string why =
      what.empty() ? "" : std::string(program) + ": " + platform::shown_host_text(what) + "\n";
  leave_after_writing(true, why + std::string(usage_line) + "\n", 2);
}

} // namespace shell
