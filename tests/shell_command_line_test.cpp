// The command lines of larder and larder-batch: how the options are read, and
// larder's --help, --version and usage errors, which end before any screen is
// shown.
#include "shell/larder/larder.h"
#include "shell/options/command_line.h"

#include "platform/scripted/harness.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace {

using convert::EndLine;
using platform::Charset;
using shell::CommandLine;
using Request = CommandLine::Request;
using Arguments = std::vector<std::string>;
namespace fs = std::filesystem;

// What a lone "-" is told, in either program.
const std::string lone_dash =
    "\"-\" is no file here (no file is standard input or output); a file named \"-\" goes "
    "after \"--\"";

// Turns a list of options into the argc and argv that main would get, with a program name in
// front, since the reader does not return argv[0] as a name. An empty list therefore still gives
// argc 1.
CommandLine read(Arguments arguments) {
  // This comes before a pointer is taken: the insertion can move the strings, which would leave
  // earlier c_str() pointers dangling.
  arguments.insert(arguments.begin(), "program");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return shell::read_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, ReadsTheOptionsBeforeTheNames) {
  struct Case {
    Arguments arguments;
    EndLine end_line;
    Charset charset;
    Arguments names;
  } cases[] = {
      {{}, EndLine::long_dashes, Charset::cp437, {}},
      {{"IN.TXT", "OUT.MMF"}, EndLine::long_dashes, Charset::cp437, {"IN.TXT", "OUT.MMF"}},
      {{"--end-line=short", "A", "B"}, EndLine::short_dashes, Charset::cp437, {"A", "B"}},
      {{"--charset=utf-8", "A"}, EndLine::long_dashes, Charset::utf8, {"A"}},
      {{"--charset=utf-8", "--end-line=short"}, EndLine::short_dashes, Charset::utf8, {}},
      {{"--end-line=short", "--end-line=long", "--charset=utf-8", "--charset=cp437"},
       EndLine::long_dashes,
       Charset::cp437,
       {}},
      // A value after "=" or as the next argument, the name shortened while
      // it names one option; the last of an option given twice counts.
      {{"--charset", "utf-8", "--end-line", "short", "A"},
       EndLine::short_dashes,
       Charset::utf8,
       {"A"}},
      {{"--chars=utf-8", "--e", "short", "--end=long"}, EndLine::long_dashes, Charset::utf8, {}},
      {{"--c", "utf-8", "--"}, EndLine::long_dashes, Charset::utf8, {}},
      // After "--" everything is a name, even "-", "--" and one that starts
      // with a dash.
      {{"--charset=utf-8", "--", "--help", "--x"},
       EndLine::long_dashes,
       Charset::utf8,
       {"--help", "--x"}},
      {{"--", "-x.txt", "-", "--"}, EndLine::long_dashes, Charset::cp437, {"-x.txt", "-", "--"}},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.arguments);
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(line.error, "") << what;
    EXPECT_EQ(line.request, Request::run) << what;
    EXPECT_EQ(line.output.end_line, c.end_line) << what;
    EXPECT_EQ(line.output.charset, c.charset) << what;
    EXPECT_EQ(line.names, c.names) << what;
  }
}

// --strict writes the short end line unless --end-line=long is given, before
// it or after it.
TEST(CommandLine, StrictImpliesTheShortEndLine) {
  struct Case {
    Arguments arguments;
    bool strict;
    EndLine end_line;
  } cases[] = {
      {{"--strict", "A", "B"}, true, EndLine::short_dashes},
      {{"--str", "--charset=utf-8"}, true, EndLine::short_dashes},
      {{"--strict", "--end-line=long"}, true, EndLine::long_dashes},
      {{"--end-line=long", "--strict"}, true, EndLine::long_dashes},
      {{"--end-line=short", "--strict"}, true, EndLine::short_dashes},
      {{"--end-line=short"}, false, EndLine::short_dashes},
      {{"A", "B"}, false, EndLine::long_dashes},
  };
  for (const Case& c : cases) {
    const CommandLine line = read(c.arguments);
    EXPECT_EQ(line.error, "") << c.arguments.front();
    EXPECT_EQ(line.output.strict, c.strict) << c.arguments.front();
    EXPECT_EQ(line.output.end_line, c.end_line) << c.arguments.front();
  }
}

TEST(CommandLine, NamesWhatIsWrong) {
  struct Case {
    Arguments arguments;
    std::string error;
  } cases[] = {
      {{"--colour=red", "A", "B"}, "unknown option --colour=red"},
      {{"--strict=yes", "A", "B"}, "--strict takes no value"},
      {{"A", "--strict", "B"}, "options come before the file names: --strict"},
      {{"--end-line=short", "--verbose"}, "unknown option --verbose"},
      {{"--end-line=medium", "A", "B"},
       "unknown value \"medium\" for --end-line: --end-line=long or --end-line=short"},
      {{"--end-line=", "A", "B"},
       "unknown value \"\" for --end-line: --end-line=long or --end-line=short"},
      {{"--charset=UTF-8"},
       "unknown value \"UTF-8\" for --charset: --charset=cp437 or "
       "--charset=utf-8"},
      {{"--end-line=short", "--charset"},
       "--charset needs a value: --charset=cp437 or --charset=utf-8"},
      {{"--ch"}, "--charset needs a value: --charset=cp437 or --charset=utf-8"},
      // The next argument is the value, whatever it looks like, and is
      // matched exactly, as after "=".
      {{"--charset", "A", "B"},
       "unknown value \"A\" for --charset: --charset=cp437 or --charset=utf-8"},
      {{"--end-line", "--charset=utf-8"},
       "unknown value \"--charset=utf-8\" for --end-line: --end-line=long or --end-line=short"},
      {{"--chars=utf8"},
       "unknown value \"utf8\" for --charset: --charset=cp437 or --charset=utf-8"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--he=yes"}, "--help takes no value"},
      {{"--helpful"}, "unknown option --helpful"},
      {{"--=utf-8"}, "unknown option --=utf-8"},
      // A single dash starts no option, and a name that starts with one goes
      // after "--"; a lone "-" is no standard input or output.
      {{"-x.txt", "OUT.MMF"},
       "unknown option -x.txt; a file name that starts with \"-\" goes after \"--\""},
      {{"--charset=utf-8", "-h"},
       "unknown option -h; a file name that starts with \"-\" goes after \"--\""},
      {{"A", "-x"}, "unknown option -x; a file name that starts with \"-\" goes after \"--\""},
      {{"-", "OUT.MMF"}, lone_dash},
      {{"IN.TXT", "-"}, lone_dash},
      {{"A", "--end-line=short"}, "options come before the file names: --end-line=short"},
      {{"--charset=utf-8", "A", "B", "--x"}, "options come before the file names: --x"},
      {{"--help", "A"}, "--help stands alone"},
      {{"--charset=utf-8", "--version"}, "--version stands alone"},
      {{"--vers", "--"}, "--version stands alone"},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.arguments).error, c.error) << c.arguments.front();
}

TEST(CommandLine, HelpAndVersionAlone) {
  struct Case {
    const char* argument;
    Request request;
  } cases[] = {
      {"--help", Request::help},    {"--h", Request::help},    {"--version", Request::version},
      {"--vers", Request::version}, {"--v", Request::version},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read({c.argument}).request, c.request) << c.argument;
    EXPECT_EQ(read({c.argument}).error, "") << c.argument;
  }
}

// No two options of the table start alike; on a table of names that do, an
// abbreviation of several is named with them, and what starts none is
// unknown.
TEST(CommandLine, AnAbbreviationOfSeveralOptionsNamesThem) {
  constexpr std::string_view names[] = {"strict", "charset", "start"};
  struct Case {
    const char* argument;
    std::string error;
  } cases[] = {
      {"--st", "ambiguous option --st: --strict or --start"},
      {"--s=utf-8", "ambiguous option --s: --strict or --start"},
      {"--stricter", "unknown option --stricter"},
      {"--=x", "unknown option --=x"},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::unknown_option(c.argument, names), c.error);
}

// Every option line of the help fits an 80-column terminal.
TEST(CommandLine, OptionHelpSaysWhatEachChoiceIsFor) {
  std::string help;
  for (const std::string_view line : shell::option_help()) {
    EXPECT_LE(line.size(), 80u) << line;
    help += std::string(line) + "\n";
  }
  for (const char* said :
       {"--end-line=long", "--end-line=short", "for AnyMeal and other", "--charset=cp437",
        "--charset=utf-8", "for managers that read UTF-8", "--help", "--version",
        "next argument (--charset utf-8)", "(--chars=utf-8, --end=short)"})
    EXPECT_NE(help.find(said), std::string::npos) << said;
}

// Nothing was drawn: every cell is still the machine's blank, grey on black.
bool untouched(const scripted::Screen& screen) {
  // Rows and columns count from 1. The height comes from the screen itself, while the width is
  // fixed at 80.
  for (int row = 1; row <= screen.rows; ++row)
    for (int column = 1; column <= 80; ++column)
      if (screen.character(row, column) != ' ' || screen.attribute(row, column) != 0x07)
        return false;
  return true;
}

class LarderCommandLine : public test_support::InTempDir {
protected:
  // Runs larder from its arguments to its end on the scripted machine. The default script has no
  // keys, which suits runs that should end before asking for one.
  static scripted::Result larder(Arguments arguments, const scripted::Script& script = {}) {
    arguments.insert(arguments.begin(), "larder");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // argv ends with a null pointer, as main's does; the count passed below is taken from
    // arguments and leaves it out.
    argv.push_back(nullptr);
    return scripted::run(
        [&] {
          // The options are read inside the scripted run too, so that output or an exit during the
          // reading is caught in the Result just like those of run_larder.
          shell::run_larder(shell::larder_options(static_cast<int>(arguments.size()), argv.data()));
        },
        script);
  }
};

// Help and version are printed without drawing anything, so they work where
// no terminal is and leave the user's terminal alone (the real program in a
// terminal: shell_larder_command_line.sh).
TEST_F(LarderCommandLine, HelpAndVersionPrintWithoutAScreen) {
  const auto help = larder({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(help.standard_output.starts_with("usage: larder [OPTION]...\n"))
      << help.standard_output;
  for (const char* said : {"--end-line=short", "--charset=utf-8", "arrows", "Enter", "F1", "Esc",
                           "Ctrl-C            leave larder", "larder(1)"})
    EXPECT_NE(help.standard_output.find(said), std::string::npos) << said;

  const auto version = larder({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(
      std::regex_match(version.standard_output,
                       std::regex("larder [0-9]+\\.[0-9]+\\.[0-9]+\nline walk: (bytes|vectors)\n")))
      << version.standard_output;

  for (const auto& result : {help, version}) {
    EXPECT_EQ(result.standard_error, "");
    EXPECT_TRUE(untouched(result.final_screen));
    EXPECT_TRUE(result.snapshots.empty());
  }
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(LarderCommandLine, AWrongCommandLineIsAUsageError) {
  struct Case {
    Arguments arguments;
    std::string why;
  } cases[] = {
      {{"--end-line=dots"},
       "unknown value \"dots\" for --end-line: --end-line=long or "
       "--end-line=short"},
      {{"--mouse"}, "unknown option --mouse"},
      {{"--end", "dots"},
       "unknown value \"dots\" for --end-line: --end-line=long or --end-line=short"},
      {{"-"}, lone_dash},
      {{"--charset=utf-8", "SOUPS.TXT"},
       "larder takes no file names; choose the input in its file picker, or use larder-batch"},
  };
  for (const Case& c : cases) {
    const auto result = larder(c.arguments);
    EXPECT_EQ(result.exit_code, 2) << c.why;
    EXPECT_EQ(result.standard_error, "larder: " + c.why + "\nusage: larder [OPTION]...\n");
    EXPECT_EQ(result.standard_output, "");
    EXPECT_TRUE(untouched(result.final_screen));
  }
}

// A line walk LARDER_LINE_WALK does not name is a usage error before the
// screen starts.
TEST_F(LarderCommandLine, AnUnknownLineWalkIsAUsageError) {
  setenv("LARDER_LINE_WALK", "fast", 1);
  const auto result = larder({});
  unsetenv("LARDER_LINE_WALK");
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.standard_error, "larder: LARDER_LINE_WALK=fast: not a line walk (bytes, "
                                   "vectors)\nusage: larder [OPTION]...\n");
  EXPECT_TRUE(untouched(result.final_screen));
}

// The options change only what is written to the files: larder starts on the
// same screen, whatever they are.
TEST_F(LarderCommandLine, WithOptionsItStartsAsWithout) {
  // Esc in the picker only brings the picker back, so these runs stop because the script is used
  // up, not because larder exits.
  const auto plain = larder({}, scripted::Script().esc());
  const auto with_options =
      larder({"--end-line=short", "--charset=utf-8"}, scripted::Script().esc());
  ASSERT_TRUE(plain.script_ran_out);
  ASSERT_TRUE(with_options.script_ran_out);
  // This has to stop the test on a mismatch, as the loop indexes both lists by the size of the
  // first.
  ASSERT_EQ(plain.snapshots.size(), with_options.snapshots.size());
  for (std::size_t i = 0; i < plain.snapshots.size(); ++i)
    EXPECT_EQ(plain.snapshots[i].cells, with_options.snapshots[i].cells) << "snapshot " << i;
  EXPECT_EQ(plain.final_screen.cells, with_options.final_screen.cells);
  // Two blank screens would also compare equal; this shows that larder really drew something.
  EXPECT_FALSE(untouched(plain.final_screen));
}

} // namespace
