// Shared helpers of the picker tests: a temporary directory to list, files
// with chosen sizes, times and permissions, and runs of the picker on the
// scripted backend.
#pragma once

#include "picker/internal.h"
#include "platform/scripted/harness.h"
#include "screen/cursor.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/strings.h"
#include "screen/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace picker_test {

namespace fs = std::filesystem;

// Local wall-clock time, as the DOS layer packs it.
inline std::time_t local_time(int year, int month, int day, int hour = 12, int minute = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// The packed DOS value of a local time (seconds 0).
constexpr std::int32_t packed(int year, int month, int day, int hour, int minute) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(
      ((year - 1980) << 25) | (month << 21) | (day << 16) | (hour << 11) | (minute << 5)));
}

// The toolkit's and the picker's start-ups, in the program's order.
inline void start_modules() {
  screen::screen_init();
  screen::mouse_init();
  screen::cursor_init();
  screen::line_input_init();
  picker::picker_init();
}

// The time every test directory carries: 12 Nov 1999, 9:45.
inline std::time_t directory_time() {
  return local_time(1999, 11, 12, 9, 45);
}

inline void set_time(const fs::path& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A fresh directory WORK inside /tmp/PK + six characters (valid 8.3 names),
// entered for the test and removed after it. Its parent is the ".." of the
// listing, so every directory shown has a known time.
class PickerDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = fs::current_path();
    char pattern[] = "/tmp/PKXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_ / "WORK";
    fs::create_directory(dir_);
    set_time(dir_, directory_time());
    set_time(root_, directory_time());
    fs::current_path(dir_);
    std::string upper = root_.filename().string();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    dos_dir_ = "C:\\TMP\\" + upper + "\\WORK\\";
  }

  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }

  // A file of size bytes, written at the given time (default 1 June 2001,
  // 12:00).
  void file(const fs::path& name, std::size_t size = 0, std::time_t when = 0) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << std::string(size, 'x');
    set_time(path, when == 0 ? local_time(2001, 6, 1) : when);
    set_time(path.parent_path(), directory_time());
  }

  void subdir(const fs::path& name) {
    const fs::path path = dir_ / name;
    fs::create_directories(path);
    set_time(path, directory_time());
    set_time(path.parent_path(), directory_time());
  }

  // The directory as the DOS layer names it, with the final backslash.
  const std::string& dos_dir() const { return dos_dir_; }
  const fs::path& dir() const { return dir_; }

  // Replaces the stand-in "PK######" of an expected text with the real name.
  std::string with_dir(std::string text) const {
    const std::string name = dos_dir_.substr(7, 8);
    for (auto at = text.find("PK######"); at != std::string::npos; at = text.find("PK######"))
      text.replace(at, 8, name);
    return text;
  }

private:
  fs::path previous_;
  fs::path root_;
  fs::path dir_;
  std::string dos_dir_;
};

// An expected screen dump written as a raw string that starts with a line
// break: the rows given, then empty rows down to the last screen row.
inline std::string screen_text(std::string_view rows_given, int rows = 25) {
  if (rows_given.starts_with('\n')) rows_given.remove_prefix(1);
  std::string text(rows_given);
  const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  text.append(static_cast<std::size_t>(rows - lines), '\n');
  return text;
}

// What one pick_file call gave.
struct Pick {
  scripted::Result run;
  std::string name;
  int status = -1;
};

// Runs the picker once with the script: modules started, settings changed by
// configure, then pick_file(mask).
inline Pick pick(const scripted::Script& script, const std::function<void()>& configure = {},
                 std::string_view mask = "*.*", const platform::MachineConfig& config = {}) {
  Pick out;
  out.run = scripted::run(
      [&] {
        start_modules();
        if (configure) configure();
        std::int16_t status = -1;
        out.name = picker::pick_file(mask, status).str();
        out.status = status;
      },
      script, config);
  return out;
}

// Runs steps inside a started machine without input (for the picker's inner
// operations); the screen they leave is the result's final screen.
inline scripted::Result within_machine(const std::function<void()>& steps,
                                       const platform::MachineConfig& config = {}) {
  return scripted::run(
      [&] {
        start_modules();
        steps();
      },
      {}, config);
}

// The state pick_file sets up before its first listing, for pattern.
inline void prepare_listing(std::string_view pattern) {
  using namespace picker;
  state = PickerState{};
  Str<255> current;
  platform::get_current_dir(0, current);
  state.start_dir = current;
  state.pattern = pattern;
  state.long_shown = settings.long_format;
  state.columns = state.long_shown ? 1 : settings.short_columns;
  state.sort_mode = settings.initial_sort_mode;
  state.ascending = settings.initial_ascending;
  split_pattern();
  compute_geometry();
  state.normal_bottom = state.box_bottom;
}

// The entry names of the current view, in position order.
inline std::vector<std::string> listed_names() {
  std::vector<std::string> names;
  for (int p = 1; p <= picker::state.count; ++p)
    names.push_back(picker::entry_name(*picker::entry_at(p)).str());
  return names;
}

// The shell's settings: short format, two columns, ten rows from row 4, no
// panel, sorted by name.
inline void shell_settings() {
  picker::settings.long_format = false;
  picker::settings.initial_sort_mode = picker::sort_name;
  picker::settings.short_columns = 2;
  picker::settings.list_rows = 10;
  picker::settings.top_row = 4;
  picker::settings.show_info_panel = false;
}

} // namespace picker_test
