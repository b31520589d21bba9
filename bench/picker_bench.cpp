// Benchmark of the file picker on a directory of 20,000 files: the first
// listing with its first page drawn, against the floor of any listing (the
// directory read and one fstatat per entry) measured in the same run, then
// every sort key and paging through the whole list. Prints the wall-clock
// time of each step; the listing and the floor are medians of seven runs.
//
// Usage: bench_picker [number of files] [long]: with "long", the files have
// long names that share their beginning ("recipe file 00042.txt"), each seen
// under an alias.
#include "picker/internal.h"
#include "platform/machine.h"
#include "screen/cursor.h"
#include "screen/keys.h"
#include "screen/line_editor.h"
#include "screen/video.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

double milliseconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count();
}

double median(std::vector<double> runs) {
  std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
  return runs[runs.size() / 2];
}

void report(const char* what, double ms) {
  std::printf("%-44s %9.2f ms\n", what, ms);
}

void report_against(const char* what, double ms, double floor) {
  std::printf("%-44s %9.2f ms  %4.2f x the floor\n", what, ms, ms / floor);
}

enum class Names { short_names, long_names };

// count files with 8.3 names in a random order (or long names), random sizes
// and dates.
void fill_directory(const fs::path& dir, int count, Names names) {
  std::mt19937 rng(20240315);
  std::uniform_int_distribution<int> size(0, 4000);
  std::uniform_int_distribution<long> age(0, 30L * 365 * 24 * 3600);
  const char* extensions[] = {"TXT", "DAT", "MMF", "", "BAK", "DOC"};
  const std::time_t now = std::time(nullptr);
  for (int i = 0; i < count; ++i) {
    const int number = static_cast<int>(rng() % 100000000);
    char name[16];
    std::snprintf(name, sizeof name, "%08d", number);
    std::string file = name;
    const char* ext = extensions[i % 6];
    if (*ext) file += std::string(".") + ext;
    if (names == Names::long_names) {
      std::snprintf(name, sizeof name, "%05d", i);
      file = std::string("recipe file ") + name + ".txt";
    }
    const fs::path path = dir / file;
    if (fs::exists(path)) {
      --i;
      continue;
    }
    std::ofstream(path) << std::string(static_cast<std::size_t>(size(rng)), 'x');
    const std::time_t when = now - age(rng);
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
}

// The least any listing costs: the directory read and one fstatat per entry.
void read_and_stat(const fs::path& dir) {
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) {
    std::perror("opendir");
    std::exit(1);
  }
  struct stat st {};
  while (const dirent* item = readdir(stream)) fstatat(dirfd(stream), item->d_name, &st, 0);
  closedir(stream);
}

// The directory search of a listing, without the picker's own work.
void search_only() {
  platform::SearchRec rec;
  for (int rc = platform::find_first(picker::state.dir_path.str() + "*.*", 0x31, rec);
       rc == platform::dos_ok; rc = platform::find_next(rec)) {
  }
}

// The listing pick_file shows first, from a fresh read of the directory.
void first_listing() {
  picker::discard_listing();
  picker::load_listing();
}

void start_machine() {
  platform::reset_machine();
  screen::screen_init();
  screen::mouse_init();
  screen::cursor_init();
  screen::line_input_init();
  picker::picker_init();
}

} // namespace

int main(int argc, char** argv) {
  using namespace picker;
  const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
  const Names names =
      argc > 2 && std::string(argv[2]) == "long" ? Names::long_names : Names::short_names;
  char pattern[] = "/tmp/bench_picker_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  const fs::path previous = fs::current_path();
  std::printf("Creating %d files in %s ...\n", files, dir.c_str());
  fill_directory(dir, files, names);
  fs::current_path(dir);

  start_machine();
  // The state a pick_file call sets up before its first listing.
  state = PickerState{};
  state.picker_mark = platform::heap_mark();
  state.screen_copy = copy_screen();
  Str<255> current;
  platform::get_current_dir(0, current);
  state.start_dir = current;
  state.pattern = "*.*";
  state.long_shown = true;
  state.columns = 1;
  split_pattern();
  compute_geometry();

  std::printf("\n%d files%s, long format, %d rows, information panel\n", files,
              names == Names::long_names ? " with long names" : "", state.page_rows);
  // Rounds of the floor, the search and both listings in turn, so that a
  // change in the machine's load meets them alike; the medians count.
  std::vector<double> floors, searches, dos_order, by_name;
  for (int round = 0; round < 7; ++round) {
    floors.push_back(milliseconds([&] { read_and_stat(dir); }));
    searches.push_back(milliseconds(search_only));
    state.sort_mode = sort_dos;
    dos_order.push_back(milliseconds(first_listing));
    state.sort_mode = sort_name;
    by_name.push_back(milliseconds(first_listing));
  }
  const double floor = median(floors);
  report("floor: directory read, one fstatat an entry", floor);
  report_against("DOS directory search alone", median(searches), floor);
  report_against("first listing and page, DOS order", median(dos_order), floor);
  report_against("first listing and page, by name (larder)", median(by_name), floor);
  std::printf("  %d entries, %lld bytes\n", state.count, static_cast<long long>(state.total_bytes));
  state.sort_mode = sort_dos;
  first_listing();

  // Each sort key starts from the order the one before left, so none starts
  // from an order related to its own.
  const struct {
    const char* key;
    SortMode mode;
  } sorts[] = {{"Alt-T sort by date and time", sort_time},
               {"Alt-N sort by name", sort_name},
               {"Alt-S sort by size", sort_size},
               {"Alt-E sort by extension", sort_ext},
               {"Alt-D back to DOS order", sort_dos}};
  for (const auto& sort : sorts) {
    report(sort.key, milliseconds([&] { set_sort_mode(sort.mode); }));
  }
  report("Alt-O descending order", milliseconds(toggle_order));
  toggle_order();

  int pages = 0;
  const double paging = milliseconds([&] {
    while (state.current != state.count) {
      move_key(screen::key_pgdn);
      ++pages;
    }
  });
  report("PgDn through the whole list", paging);
  std::printf("  %d pages, %.3f ms a page\n", pages, paging / pages);
  report("Ctrl-Home", milliseconds([] { move_key(screen::key_ctrl_home); }));
  report("Ctrl-End", milliseconds([] { move_key(screen::key_ctrl_end); }));
  report("Space (short format, page of the bar)", milliseconds(toggle_format));
  int rows = 0;
  const double up = milliseconds([&] {
    for (; rows < 1000; ++rows) move_key(screen::key_up);
  });
  std::printf("%-44s %9.3f ms a key\n", "Up at the end of the list, short format", up / rows);

  discard_listing();
  platform::heap_release(state.picker_mark);
  fs::current_path(previous);
  fs::remove_all(dir);
  return 0;
}
