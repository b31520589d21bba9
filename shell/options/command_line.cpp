#include "shell/options/command_line.h"

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/line_walk.h"
#include "platform/text_file.h"

#include <getopt.h>

#include <algorithm>
#include <ranges>

namespace shell {

namespace {

// Every option, and for one that takes a value every value: what each chooses
// and the help that says so (a line break where its help line wraps). An
// option without a value has a row of its own with an empty value. Names are
// given without their dashes.
struct Choice {
  std::string_view option, value;
  void (*choose)(CommandLine& line);
  std::string_view help;
};

constexpr Choice choices[] = {
    {"end-line", "long", [](CommandLine& line) { line.end_line = convert::EndLine::long_dashes; },
     "end every record with a line of 80 dashes (the default)"},
    {"end-line", "short", [](CommandLine& line) { line.end_line = convert::EndLine::short_dashes; },
     "end every record with \"-----\", for AnyMeal and other\nstrict importers"},
    {"charset", "cp437", [](CommandLine& line) { line.output.charset = platform::Charset::cp437; },
     "write the export file and ERRORS.TXT in code page 437,\nthe DOS character set (the default)"},
    {"charset", "utf-8", [](CommandLine& line) { line.output.charset = platform::Charset::utf8; },
     "write them in UTF-8, for managers that read UTF-8; the\nside files stay in code page 437"},
    {"strict", "", [](CommandLine& line) { line.output.strict = true; },
     "write only lines that importers which read the format\nfield by field (AnyMeal, Gourmand) "
     "take as the record\nstates them; implies --end-line=short"},
    {"help", "", [](CommandLine& line) { line.request = CommandLine::Request::help; },
     "show this help"},
    {"version", "", [](CommandLine& line) { line.request = CommandLine::Request::version; },
     "show the version"},
};

// The column where the help of a choice starts.
constexpr std::size_t help_column = 20;

constexpr std::string_view help_of_the_forms[] = {
    "  A value may also come as the next argument (--charset utf-8), and a name",
    "  may be shortened while it names one option only (--chars=utf-8, --end=short).",
};

// The options' names, each once, in the order of the table.
const std::vector<std::string_view>& option_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> names;
    for (const Choice& choice : choices)
      if (std::ranges::find(names, choice.option) == names.end()) names.push_back(choice.option);
    return names;
  }();
  return names;
}

// For an option, getopt_long returns first_value plus the option's place in
// option_names(): past every byte, so never '?' or ':'.
constexpr int first_value = 256;

std::vector<option> getopt_options() {
  std::vector<option> options;
  for (const std::string_view name : option_names()) {
    const bool takes_value = !std::ranges::find(choices, name, &Choice::option)->value.empty();
    // The name is a literal's, so a NUL ends it.
    options.push_back({name.data(), takes_value ? required_argument : no_argument, nullptr,
                       first_value + static_cast<int>(options.size())});
  }
  options.push_back({});
  return options;
}

// "--charset=cp437 or --charset=utf-8".
std::string values_of(std::string_view name) {
  std::string values;
  for (const Choice& choice : choices)
    if (choice.option == name)
      values +=
          (values.empty() ? "--" : " or --") + std::string(name) + "=" + std::string(choice.value);
  return values;
}

// An argument that starts with one dash, before "--": no option starts so,
// and taken as a file name it would more likely be a mistake. A lone "-",
// standard input or output to GNU tools, is no file of these programs.
std::string single_dash(std::string_view argument) {
  if (argument == "-")
    return "\"-\" is no file here (no file is standard input or output); a file named \"-\" "
           "goes after \"--\"";
  return "unknown option " + std::string(argument) +
         "; a file name that starts with \"-\" goes after \"--\"";
}

// Takes what getopt_long found reading argument; returns what is wrong with
// it, or nothing.
std::string take_option(int found, std::string_view argument, CommandLine& line) {
  if (!argument.starts_with("--")) return single_dash(argument);
  const bool failed = found == '?' || found == ':';
  if (failed && optopt == 0) return unknown_option(argument, option_names());
  const std::string_view name = option_names()[(failed ? optopt : found) - first_value];
  if (found == ':') return "--" + std::string(name) + " needs a value: " + values_of(name);
  if (found == '?') return "--" + std::string(name) + " takes no value";
  const std::string_view value = optarg == nullptr ? "" : optarg;
  for (const Choice& choice : choices) {
    if (choice.option == name && choice.value == value) {
      choice.choose(line);
      return {};
    }
  }
  return "unknown value \"" + std::string(value) + "\" for --" + std::string(name) + ": " +
         values_of(name);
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

// "  --end-line=short  end every record ..." and the lines it wraps onto,
// then the help of the forms.
std::vector<std::string> option_help_lines() {
  std::vector<std::string> lines;
  for (const Choice& choice : choices) {
    std::string start = "  --" + std::string(choice.option) +
                        (choice.value.empty() ? "" : "=" + std::string(choice.value));
    start.resize(help_column, ' ');
    for (const auto part : std::views::split(choice.help, '\n')) {
      lines.push_back(start + std::string(part.begin(), part.end()));
      start.assign(help_column, ' ');
    }
  }
  lines.insert(lines.end(), std::begin(help_of_the_forms), std::end(help_of_the_forms));
  return lines;
}

} // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
  CommandLine line;
  // getopt_long takes the arguments as char* and may reorder them (though not
  // with "+"): a copy, with a program name even when argv has none.
  std::vector<std::string> arguments(argv, argv + std::max(argc, 0));
  if (arguments.empty()) arguments.emplace_back();
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const int count = static_cast<int>(arguments.size());
  const std::vector<option> options = getopt_options();

  // getopt_long keeps its place in globals, which optind = 0 starts afresh
  // (glibc). opterr = 0 leaves the messages to us: the C library's would
  // print an argument's bytes raw. "+": the options end at the first name;
  // ":": a missing value is told apart from an unknown option.
  optind = 0;
  opterr = 0;
  int at = 1; // the argument getopt_long reads
  for (int found;
       (found = getopt_long(count, pointers.data(), "+:", options.data(), nullptr)) != -1;
       at = optind) {
    line.error = take_option(found, arguments[at], line);
    if (!line.error.empty()) return line;
  }
  // getopt_long steps over a "--" that ends the options.
  const bool ended_by_dashes = at < count && arguments[at] == "--";
  for (at = optind; at < count; ++at) {
    const std::string_view argument = arguments[at];
    // An option after a name would otherwise become a file of that name.
    if (!ended_by_dashes && argument.starts_with("-")) {
      line.error = argument.starts_with("--")
                       ? "options come before the file names: " + std::string(argument)
                       : single_dash(argument);
      return line;
    }
    line.names.emplace_back(argument);
  }
  // --strict writes the end that strict importers know, unless told otherwise.
  line.output.end_line = line.end_line.value_or(line.output.strict ? convert::EndLine::short_dashes
                                                                   : convert::EndLine::long_dashes);
  if (line.request != CommandLine::Request::run && count != 2)
    line.error = line.request == CommandLine::Request::help ? "--help stands alone"
                                                            : "--version stands alone";
  return line;
}

std::string unknown_option(std::string_view argument, std::span<const std::string_view> names) {
  std::string_view typed = argument.substr(2);
  typed = typed.substr(0, typed.find('='));
  std::string candidates;
  int count = 0;
  for (const std::string_view name : names)
    if (!typed.empty() && name.starts_with(typed))
      candidates += (count++ == 0 ? "--" : " or --") + std::string(name);
  if (count < 2) return "unknown option " + std::string(argument);
  return "ambiguous option --" + std::string(typed) + ": " + candidates;
}

std::span<const std::string_view> option_help() {
  static const std::vector<std::string> lines = option_help_lines();
  static const std::vector<std::string_view> views(lines.begin(), lines.end());
  return views;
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
