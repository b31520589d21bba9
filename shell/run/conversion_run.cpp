#include "shell/run/conversion_run.h"

#include "convert/convert.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "shell/console/console.h"
#include "shell/shared/shared.h"

#include <cctype>
#include <string>
#include <sys/stat.h>

namespace shell {

namespace {

constexpr std::string_view measure_name = "MEASURE.TXT";
constexpr std::string_view two_column_name = "QB2COL.TXT";
constexpr std::string_view log_name = "ERRORS.TXT";
constexpr std::string_view text_only_name = "TEXTONLY.TXT";
constexpr std::string_view too_long_name = "TOOLONG.TXT";

// The files the run creates, and so empties.
constexpr std::string_view run_outputs[] = {two_column_name, text_only_name, too_long_name,
                                            log_name};

// Where a DOS name lands on the host.
struct HostFile {
  bool resolved = false;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string directory; // host directory and final name, for a file not there yet
  std::string name;
};

HostFile locate(std::string_view dos_name) {
  HostFile file;
  std::string host_path;
  if (platform::resolve_path(dos_name, true, host_path) != 0) return file;
  file.resolved = true;
  struct stat st {};
  if (::stat(host_path.c_str(), &st) == 0) {
    file.exists = true;
    file.device = st.st_dev;
    file.inode = st.st_ino;
    return file;
  }
  const auto slash = host_path.rfind('/');
  file.directory = slash == std::string::npos ? "." : host_path.substr(0, slash + 1);
  file.name = host_path.substr(slash == std::string::npos ? 0 : slash + 1);
  return file;
}

bool same_directory(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (std::toupper(ca) != std::toupper(cb)) return false;
  }
  return true;
}

bool same_file(std::string_view a_name, std::string_view b_name) {
  const HostFile a = locate(a_name), b = locate(b_name);
  if (!a.resolved || !b.resolved || a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  return same_name(a.name, b.name) && same_directory(a.directory, b.directory);
}

bool exists(std::string_view name) {
  return locate(name).exists;
}

void say(std::string_view text) {
  platform::console::write_line(text);
}

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  return std::string(a) + std::string(b) + std::string(c);
}

// Whether the input could be opened when the run announced it; a missing
// input has been reported then and is not named again.
bool input_found = false;

// Opens a file, or names it on the console when told to.
bool open_or_say(bool writing, platform::TextFile& file, std::string_view name,
                 std::string_view what, bool name_failure = true) {
  const bool opened = writing ? open_for_writing(file, name) : open_for_reading(file, name);
  if (!opened && name_failure) say(joined(writing ? "Cannot create " : "Cannot open ", what, name));
  return opened;
}

bool open_conversion_files() {
  const bool outputs = open_or_say(true, two_column_file, two_column_name, "") &&
                       open_or_say(true, export_file, export_name, "export file ");
  const bool inputs = open_or_say(false, measure_file, measure_name, "") &&
                      open_or_say(false, input_file, input_name, "input file ", input_found);
  return outputs && inputs;
}

void close_side_file(std::int16_t opened, platform::TextFile& file, std::string_view line) {
  if (opened == 0) return;
  platform::close(file);
  say(line);
}

} // namespace

void announce_input(std::string_view name) {
  input_name = name;
  input_found = open_for_reading(input_file, input_name);
  if (input_found)
    say(joined("Found Input file ", input_name));
  else
    say("Input file not Found ! ");
}

bool refuse_input() {
  if (!exists(input_name)) return false;
  for (const std::string_view output : run_outputs) {
    if (same_file(input_name, output)) {
      say(joined("The input file is ", output, ", which the conversion would empty."));
      say("Rename it and start again.");
      return true;
    }
  }
  return false;
}

// The reason and the advice are lines of their own, so that neither is
// broken at the edge of larder's window.
bool refuse_export_name() {
  std::string reason;
  if (same_file(export_name, input_name)) {
    reason = "The export file cannot be the input file.";
  } else if (same_file(export_name, measure_name)) {
    reason = "The export file cannot be MEASURE.TXT, the measure table.";
  } else {
    for (const std::string_view output : run_outputs)
      if (reason.empty() && same_file(export_name, output))
        reason = joined("The export file cannot be ", output, ", which the conversion writes.");
  }
  if (reason.empty()) return false;
  say(reason);
  say("Choose another name.");
  return true;
}

bool run_conversion() {
  if (!open_conversion_files()) return false;
  convert::convert_recipes(measure_file, input_file, export_file, two_column_file);
  say("");
  say("Finished");
  platform::close(measure_file);
  platform::close(input_file);
  platform::close(export_file);
  platform::close(two_column_file);
  close_side_file(log_opened, log_file, "Look at file ERRORS.TXT");
  close_side_file(text_only_opened, text_only_file, "Created file TEXTONLY.TXT");
  close_side_file(too_long_opened, too_long_file, "Created file TOOLONG.TXT");
  if (two_column_seen == 1) say("Created double column recipe file QB2COL.TXT");
  return true;
}

} // namespace shell
