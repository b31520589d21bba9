// Benchmark of the recipe converter.
//
//   bench_convert [--dir DIR] [--keep] [SIZE_MB ...]     (sizes default to 10 200)
//
// For each size it generates, in DIR (default /tmp/larder-bench), a
// deterministic QBook export file of that many megabytes (10^6 bytes) with a
// realistic mix of recipe shapes, and a measure table; then it measures, in a
// fresh child process per size so that the peaks of memory are comparable:
// a plain line-by-line read of the file with the run time's text-file reader,
// the whole conversion (each the best of three runs), and the process's peak
// resident memory.
#include "bench/export_generator.h"
#include "convert/convert.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/text_file.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- measurement

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_rss_kib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status && std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
  if (status) std::fclose(status);
  if (kib < 0) { // no /proc: the kernel's own count
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    kib = usage.ru_maxrss;
  }
  return kib;
}

double plain_read_seconds() {
  platform::TextFile file;
  if (platform::open_read(file, "INPUT.TXT") != 0) std::exit(1);
  const auto start = std::chrono::steady_clock::now();
  platform::Str<80> line;
  std::uint64_t lengths = 0;
  while (!platform::at_eof(file)) {
    platform::read_line(file, line);
    lengths += line.len;
  }
  const double seconds = seconds_since(start);
  platform::close(file);
  if (lengths == 0) std::exit(1);
  return seconds;
}

// The conversion as the batch converter runs it, with its console lines sent
// to /dev/null.
double conversion_seconds() {
  platform::reset_machine();
  platform::console::use_standard_output();
  const int saved_stdout = dup(1);
  const int null = ::open("/dev/null", O_WRONLY);
  dup2(null, 1);
  const auto start = std::chrono::steady_clock::now();
  convert::RunFiles files;
  if (platform::open_write(files.two_column, "QB2COL.TXT") != platform::io_ok ||
      platform::open_write(files.export_file, "OUT.MMF") != platform::io_ok ||
      platform::open_read(files.measure, "MEASURE.TXT") != platform::io_ok ||
      platform::open_read(files.input, "INPUT.TXT") != platform::io_ok)
    std::exit(1);
  convert::convert_recipes(files);
  for (platform::TextFile* file :
       {&files.input, &files.export_file, &files.measure, &files.two_column})
    platform::close(*file);
  for (convert::CreatedOnUse* side_file : {&files.log, &files.text_only, &files.too_long})
    if (side_file->opened) platform::close(side_file->file);
  platform::console::flush();
  const double seconds = seconds_since(start);
  dup2(saved_stdout, 1);
  ::close(saved_stdout);
  ::close(null);
  return seconds;
}

constexpr int runs = 3;

// One size, in this process: prints one line of results.
int run_one(const fs::path& dir, int megabytes) {
  if (chdir(dir.c_str()) != 0) return 1;
  const double bytes = static_cast<double>(fs::file_size("INPUT.TXT"));
  // The best of a few runs, as other work on the machine only slows a run.
  plain_read_seconds(); // brings the file into the page cache
  double read_s = plain_read_seconds(), convert_s = conversion_seconds();
  for (int run = 1; run < runs; ++run) {
    read_s = std::min(read_s, plain_read_seconds());
    convert_s = std::min(convert_s, conversion_seconds());
  }
  const double mb = bytes / 1e6;
  auto size_of = [](const char* name) {
    std::error_code ec;
    const auto n = fs::file_size(name, ec);
    return ec ? 0.0 : static_cast<double>(n) / 1e6;
  };
  std::printf("%6d MB  read %8.1f MB/s  convert %7.1f MB/s  ratio %5.2f  peak RSS %6ld KiB"
              "  (export %.1f MB, QB2COL %.1f, TEXTONLY %.1f, TOOLONG %.1f, ERRORS %.2f)\n",
              megabytes, mb / read_s, mb / convert_s, convert_s / read_s, peak_rss_kib(),
              size_of("OUT.MMF"), size_of("QB2COL.TXT"), size_of("TEXTONLY.TXT"),
              size_of("TOOLONG.TXT"), size_of("ERRORS.TXT"));
  std::fflush(stdout);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--run")
    return run_one(argv[2], std::atoi(argv[3]));

  fs::path base = "/tmp/larder-bench";
  bool keep = false;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--dir" && i + 1 < argc)
      base = argv[++i];
    else if (arg == "--keep")
      keep = true;
    else if (std::atoi(argv[i]) > 0)
      sizes.push_back(std::atoi(argv[i]));
    else {
      std::fprintf(stderr, "usage: %s [--dir DIR] [--keep] [SIZE_MB ...]\n", argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {10, 200};

  int failures = 0;
  for (const int megabytes : sizes) {
    const fs::path dir = base / (std::to_string(megabytes) + "mb");
    fs::remove_all(dir);
    fs::create_directories(dir);
    bench::generate_export(dir / "INPUT.TXT", static_cast<std::uint64_t>(megabytes) * 1000000);
    bench::generate_measure_table(dir / "MEASURE.TXT");
    // A fresh process per size, so that its peak memory is its own.
    const pid_t child = fork();
    if (child == 0) {
      const std::string size_text = std::to_string(megabytes);
      execl("/proc/self/exe", argv[0], "--run", dir.c_str(), size_text.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "measuring %d MB failed (status %d)\n", megabytes, status);
      ++failures;
    }
    if (!keep) fs::remove_all(dir);
  }
  return failures == 0 ? 0 : 1;
}
