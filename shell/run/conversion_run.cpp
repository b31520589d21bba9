#include "shell/run/conversion_run.h"

#include "platform/console.h"
#include "platform/file_identity.h"
#include "platform/run_lock.h"
#include "platform/stop_signals.h"
#include "platform/text_file.h"

#include <string>
#include <vector>

namespace shell {

namespace {

namespace name = convert::run_file_name;

void say(std::string_view text) {
  platform::console::write_line(text);
}

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  return std::string(a) + std::string(b) + std::string(c);
}

bool opened(int io_result) {
  return io_result == platform::io_ok;
}

// Names on the console a file that could not be opened, unless it was. An
// open cut short by a stop (a FIFO waiting for its reader) ends the run as
// stopped: the file could have been opened. A file that another run writes
// is named as such.
bool done_or_say(int io_result, bool writing, std::string_view file_name, std::string_view what) {
  if (opened(io_result)) return true;
  if (platform::stop_requested()) platform::end_for_stop();
  if (io_result == platform::io_lock_violation) {
    say(joined("Another conversion is writing ", what.empty() ? "" : "the ",
               joined(what, file_name, ".")));
    say("Start again when it has ended.");
  } else {
    say(joined(writing ? "Cannot create " : "Cannot open ", what, file_name));
  }
  return false;
}

// Opens a file (one written, in the charset, with a name from the program or
// the user), or names it on the console; gives the I/O result.
int open_or_say(bool writing, platform::TextFile& file, std::string_view file_name,
                std::string_view what, platform::Charset charset = platform::Charset::cp437,
                platform::NameFrom from = platform::NameFrom::program) {
  // A stop that came just before an open that may wait (a FIFO) is taken now:
  // the open would not see it.
  if (platform::stop_requested()) platform::end_for_stop();
  const int result = writing ? platform::open_write(file, file_name, charset, from)
                             : platform::open_read(file, file_name);
  done_or_say(result, writing, file_name, what);
  return result;
}

// Whether a file could be created, found without creating or emptying it,
// or names it on the console as open_or_say would.
bool creatable_or_say(std::string_view file_name, std::string_view what, platform::NameFrom from) {
  return done_or_say(platform::check_write(file_name, from).io_result, true, file_name, what);
}

// The input was opened when it was announced, and is not opened again: a
// second open of a pipe would wait for a writer that has gone. An export
// that another run writes leaves everything as it was: "QB2COL.TXT" too.
bool open_conversion_files(Run& run) {
  convert::RunFiles& files = run.files;
  bool outputs = opened(open_or_say(true, files.two_column, name::two_column, ""));
  if (outputs) {
    const int result = open_or_say(true, files.export_file, run.export_name, "export file ",
                                   files.options.charset, platform::NameFrom::user);
    if (result == platform::io_lock_violation) {
      platform::discard(files.two_column);
      return false;
    }
    outputs = opened(result);
  }
  const bool inputs = open_measure_table(run) && run.input_found;
  return outputs && inputs;
}

std::string recipes(std::int32_t count) {
  return std::to_string(count) + (count == 1 ? " recipe" : " recipes");
}

// Closes a file the converter created, with its line; and says once how
// many recipes it could not take.
void close_side_file(convert::CreatedOnUse& side_file, std::string_view written_line,
                     std::string_view not_kept) {
  if (side_file.opened) {
    platform::close(side_file.file);
    say(written_line);
  }
  if (side_file.recipes_dropped > 0)
    say(joined("Could not create ", side_file.name,
               ": " + recipes(side_file.recipes_dropped) + std::string(not_kept)));
}

} // namespace

void announce_input(Run& run, std::string_view input_name) {
  run.input_name = input_name;
  run.input_found = opened(platform::open_read(run.files.input, run.input_name));
  if (run.input_found)
    say(joined("Found Input file ", run.input_name));
  else
    say("Input file not Found ! ");
  // Seen at once; and a console that cannot take it ends the run before
  // anything is created.
  platform::console::flush();
}

bool open_measure_table(Run& run) {
  platform::TextFile& measure = run.files.measure;
  return measure.mode == platform::TextFile::Mode::reading ||
         opened(open_or_say(false, measure, name::measure, ""));
}

bool outputs_creatable(const Run& run) {
  return creatable_or_say(name::two_column, "", platform::NameFrom::program) &&
         creatable_or_say(run.export_name, "export file ", platform::NameFrom::user);
}

namespace {

// Why a file of the run's own is not written, or empty.
std::string_view refusal_reason(platform::Refusal refusal) {
  switch (refusal) {
  case platform::Refusal::none: break;
  case platform::Refusal::link: return " is a symbolic link; the run does not write through links.";
  case platform::Refusal::not_regular:
    return " is not a regular file; the run writes only regular files.";
  case platform::Refusal::foreign_link:
  case platform::Refusal::foreign_file: return " belongs to another user, in a shared directory.";
  }
  return {};
}

// When two of the run's fixed files are one file, names both.
bool refuse_one_file(std::string_view created, std::string_view other) {
  if (!platform::same_file(created, other)) return false;
  say(joined(created, " and ", other) + (other == name::measure
                                             ? " are one file, which the run would empty."
                                             : " are one file: the run would mix them."));
  say(joined("Rename ", created, " and start again."));
  return true;
}

} // namespace

bool refuse_run_files() {
  const auto& created = convert::created_run_files;
  for (std::size_t i = 0; i < std::size(created); ++i) {
    if (refuse_one_file(created[i], name::measure)) return true;
    for (std::size_t j = i + 1; j < std::size(created); ++j)
      if (refuse_one_file(created[i], created[j])) return true;
  }
  for (const std::string_view file_name : created) {
    const platform::Refusal refusal =
        platform::check_write(file_name, platform::NameFrom::program).refusal;
    if (refusal == platform::Refusal::none) continue;
    say(joined(file_name, refusal_reason(refusal)));
    say("Remove it, or start in another directory.");
    return true;
  }
  return false;
}

bool refuse_input(const Run& run) {
  if (!platform::file_exists(run.input_name)) return false;
  for (const std::string_view output : convert::created_run_files) {
    if (platform::same_file(run.input_name, output)) {
      say(joined("The input file is ", output, ", which the conversion would empty."));
      say("Rename it and start again.");
      return true;
    }
  }
  return false;
}

// The reason and the advice are lines of their own, so that neither is
// broken at the edge of larder's window.
bool refuse_export_name(const Run& run) {
  const std::string_view export_name = run.export_name;
  std::string reason;
  if (platform::same_file(export_name, run.input_name)) {
    reason = "The export file cannot be the input file.";
  } else if (platform::same_file(export_name, name::measure)) {
    reason = "The export file cannot be MEASURE.TXT, the measure table.";
  } else {
    for (const std::string_view output : convert::created_run_files)
      if (reason.empty() && platform::same_file(export_name, output))
        reason = joined("The export file cannot be ", output, ", which the conversion writes.");
  }
  if (reason.empty()) {
    switch (platform::check_write(export_name, platform::NameFrom::user).refusal) {
    case platform::Refusal::foreign_link:
      reason = "The export file cannot be another user's link in a shared directory.";
      break;
    case platform::Refusal::foreign_file:
      reason = "The export file cannot be another user's file in a shared directory.";
      break;
    default: break;
    }
  }
  if (reason.empty()) return false;
  say(reason);
  say("Choose another name.");
  return true;
}

namespace {

// A stop asked for during the conversion ends the program at once when the
// converter returns: the files are flushed as they stand, each at a record
// boundary, and no "Finished" is written.
Outcome convert_and_report(convert::RunFiles& files) {
  convert::convert_recipes(files);
  if (platform::stop_requested()) platform::end_for_stop();
  // Every file is written out, then put under its name, before "Finished":
  // a write error comes before it, and then every earlier file is kept.
  std::vector<platform::TextFile*> written = {&files.export_file, &files.two_column};
  for (convert::CreatedOnUse* side_file : {&files.log, &files.text_only, &files.too_long})
    if (side_file->opened) written.push_back(&side_file->file);
  for (platform::TextFile* file : written) platform::flush(*file);
  for (platform::TextFile* file : written) platform::commit(*file);
  say("");
  say("Finished");
  platform::close(files.measure);
  platform::close(files.input);
  platform::close(files.export_file);
  platform::close(files.two_column);
  close_side_file(files.log, "Look at file ERRORS.TXT", " not logged.");
  close_side_file(files.text_only, "Created file TEXTONLY.TXT", " not kept.");
  close_side_file(files.too_long, "Created file TOOLONG.TXT", " not kept.");
  if (files.two_column_seen) say("Created double column recipe file QB2COL.TXT");
  for (const convert::CreatedOnUse* side_file : {&files.log, &files.text_only, &files.too_long})
    if (side_file->recipes_dropped > 0) return Outcome::recipes_lost;
  return Outcome::converted;
}

} // namespace

Outcome run_conversion(Run& run) {
  // Given back when the report is written, before larder waits for Enter.
  const platform::DirectoryLock lock;
  if (lock.refused()) {
    say("Another conversion is running in this directory.");
    say("Start again when it has ended.");
    return Outcome::not_run;
  }
  platform::remove_left_temporary_files(name::two_column, platform::NameFrom::program);
  platform::remove_left_temporary_files(run.export_name, platform::NameFrom::user);
  // From the first file created to the last line of the report, SIGINT,
  // SIGTERM, SIGHUP and SIGPIPE stop the run where its files are whole.
  const platform::StopOnSignals stop_where_files_are_whole;
  const bool ready = open_conversion_files(run);
  if (lock.unlocked() || run.files.two_column.place.unlocked ||
      run.files.export_file.place.unlocked)
    say("Running without a lock: a second run at the same time is not refused.");
  if (!ready) {
    // What was opened (larder opens its outputs before it finds an input
    // missing) is left empty, and in place before larder waits for Enter.
    for (platform::TextFile* file : {&run.files.two_column, &run.files.export_file})
      if (file->mode == platform::TextFile::Mode::writing) platform::commit(*file);
  }
  const Outcome outcome = ready ? convert_and_report(run.files) : Outcome::not_run;
  if (platform::stop_requested()) platform::end_for_stop();
  return outcome;
}

} // namespace shell
