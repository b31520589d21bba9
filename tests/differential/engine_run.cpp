/*
 * Puts one engine through a complete conversion on disk and reduces what it left to values that
 * can be compared. run_engine writes the two inputs, opens the files, calls the engine, closes
 * everything and reads the outputs back into an Outputs; difference then takes two such results
 * and words the first mismatch. File names are relative, so the current directory is shared state:
 * clean_directory has to empty it between runs, or one run would meet the other's files.
 */
#include "tests/differential/engine_run.h"

#include "platform/text_file.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace differential {

namespace {

constexpr std::string_view input_name = "INPUT.TXT";
constexpr std::string_view measure_name = "MEASURE.TXT";

bool write_file(std::string_view name, std::string_view bytes) {
  const int fd = ::open(std::string(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from done; an error or a zero
    // count ends it short.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close comes first in the condition so that the descriptor is released even when the loop
  // stopped early.
  return ::close(fd) == 0 && done == bytes.size();
}

// The file's bytes; false when there is no such file.
bool read_file(std::string_view name, std::string& bytes) {
  // Cleared before the open, so a missing file gives empty bytes and not the caller's old ones.
  bytes.clear();
  const int fd = ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[64 * 1024];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return true;
}

// The first line (1-based) at which two texts differ, and both lines.
std::string where_texts_differ(std::string_view a, std::string_view b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t line_start = a.substr(0, at).rfind('\n') + 1; // npos + 1 is 0
  int line = 1;
  for (std::size_t i = 0; i < line_start; ++i) line += a[i] == '\n';
  const auto line_of = [&](std::string_view text) {
    // On a last line without a newline, find gives npos and the huge count is cut to the text's
    // end.
    std::string_view line = text.substr(line_start, text.find('\n', line_start) - line_start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::string(line);
  };
  return "at byte " + std::to_string(at) + ", line " + std::to_string(line) + ":\n  converter: [" +
         line_of(a) + "]\n  plain:     [" + line_of(b) + "]";
}

} // namespace

bool run_engine(Engine engine, std::string_view measure_table, std::string_view export_text,
                const RunSetup& setup, Outputs& outputs, std::string& reason) {
  outputs = Outputs{};
  if (!write_file(measure_name, measure_table) || !write_file(input_name, export_text)) {
    reason = "cannot write the input files";
    return false;
  }
  // mkdir also fails when the name already exists, which is why the directory must be clean
  // beforehand.
  if (!setup.blocked.empty() && ::mkdir(std::string(setup.blocked).c_str(), 0755) != 0) {
    reason = "cannot make the directory " + std::string(setup.blocked);
    return false;
  }
  {
    convert::RunFiles files;
    files.options = setup.options;
    if (platform::open_write(files.two_column, output_names[1]) != platform::io_ok ||
        platform::open_write(files.export_file, output_names[0], setup.options.charset) !=
            platform::io_ok ||
        platform::open_read(files.measure, measure_name) != platform::io_ok ||
        platform::open_read(files.input, input_name) != platform::io_ok) {
      reason = "cannot open the run's files";
      return false;
    }
    engine(files);
    for (platform::TextFile* file :
         {&files.measure, &files.input, &files.export_file, &files.two_column})
      platform::close(*file);
    // Same order as output_names from index 2 on, which recipes_dropped follows.
    convert::CreatedOnUse* const created[] = {&files.text_only, &files.too_long, &files.log};
    for (std::size_t i = 0; i < std::size(created); ++i) {
      if (created[i]->opened) platform::close(created[i]->file);
      outputs.recipes_dropped[i] = created[i]->recipes_dropped;
    }
    outputs.two_column_seen = files.two_column_seen;
  }
  // The blocked name is skipped because a directory can be opened for reading, and read_file would
  // report it as an empty file.
  for (std::size_t i = 0; i < output_names.size(); ++i)
    outputs.exists[i] =
        output_names[i] != setup.blocked && read_file(output_names[i], outputs.files[i]);
  return true;
}

void clean_directory() {
  for (const std::string_view name : output_names) {
    const std::string path(name);
    // unlink refuses a directory, so a blocked name falls through to rmdir.
    if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
  }
  ::unlink(std::string(input_name).c_str());
  ::unlink(std::string(measure_name).c_str());
}

std::string difference(const Outputs& product, std::string_view product_console,
                       const Outputs& plain, std::string_view plain_console) {
  for (std::size_t i = 0; i < output_names.size(); ++i) {
    const std::string name(output_names[i]);
    // Existence is compared first, since a missing file and an empty one hold the same bytes.
    if (product.exists[i] != plain.exists[i])
      return name + (product.exists[i] ? " written by the converter only"
                                       : " written by the plain engine only");
    if (product.files[i] != plain.files[i])
      return name + " differs " + where_texts_differ(product.files[i], plain.files[i]);
  }
  if (product_console != plain_console)
    return "the console differs " + where_texts_differ(product_console, plain_console);
  if (product.recipes_dropped != plain.recipes_dropped)
    return "the counts of recipes not kept differ";
  if (product.two_column_seen != plain.two_column_seen) return "two_column_seen differs";
  return {};
}

} // namespace differential
