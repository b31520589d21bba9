// Benchmark of the recipe converter against its I/O floor.
//
//   bench_convert [--dir DIR] [--keep] [--converter PATH] [SIZE_MB ...]
//
// Sizes default to 5 and 200; the converter is this build's larder-batch
// unless another one (an older build, to compare) is given.
//
// For each size it generates, in DIR (default /tmp/larder-bench), a
// deterministic QBook export file of that many megabytes (10^6 bytes) with a
// realistic mix of recipe shapes, and a measure table. Then it runs, five
// times each and by turns, the batch converter on it and the floor program
// (bench_convert_floor: read, cut lines to 80 columns, write them with CR LF
// through 1 MiB buffers, into the same directory), each a process of its
// own, and prints the medians of their wall-clock times, their speeds in MB/s
// of input, their peak resident memory and the ratio of the times; then, as
// a busy machine disturbs them less, the medians of their processor times.
#include "bench/export_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

constexpr int runs = 5;

struct Run {
  double seconds = 0;     // wall clock
  double cpu_seconds = 0; // user and system: steadier on a busy machine
  long peak_rss_kib = 0;
};

// Runs the program in dir with standard output to /dev/null.
Run run_program(const fs::path& dir, const std::vector<std::string>& arguments) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_rss_kib = usage.ru_maxrss;
  const auto seconds_of = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  };
  run.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", arguments[0].c_str(), status);
    std::exit(1);
  }
  return run;
}

// The median of each measure over the runs.
Run median(std::vector<Run> all) {
  const auto middle = all.begin() + static_cast<long>(all.size() / 2);
  std::nth_element(all.begin(), middle, all.end(),
                   [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run m;
  m.seconds = middle->seconds;
  std::nth_element(all.begin(), middle, all.end(),
                   [](const Run& a, const Run& b) { return a.cpu_seconds < b.cpu_seconds; });
  m.cpu_seconds = middle->cpu_seconds;
  std::nth_element(all.begin(), middle, all.end(),
                   [](const Run& a, const Run& b) { return a.peak_rss_kib < b.peak_rss_kib; });
  m.peak_rss_kib = middle->peak_rss_kib;
  return m;
}

void measure(const fs::path& dir, int megabytes, const std::string& converter_path) {
  const double mb = static_cast<double>(fs::file_size(dir / "INPUT.TXT")) / 1e6;
  std::vector<Run> floor_runs, converter_runs;
  run_program(dir, {CONVERT_FLOOR, "INPUT.TXT", "FLOOR.TXT"}); // brings the file into the cache
  for (int i = 0; i < runs; ++i) {
    floor_runs.push_back(run_program(dir, {CONVERT_FLOOR, "INPUT.TXT", "FLOOR.TXT"}));
    converter_runs.push_back(run_program(dir, {converter_path, "INPUT.TXT", "OUT.MMF"}));
  }
  const Run floor = median(floor_runs), converter = median(converter_runs);
  std::printf("%5d MB   converter %7.3f s %7.1f MB/s %7ld KiB   floor %7.3f s %7.1f MB/s %7ld KiB"
              "   ratio %5.2f   (cpu %.3f s / %.3f s, ratio %.2f)\n",
              megabytes, converter.seconds, mb / converter.seconds, converter.peak_rss_kib,
              floor.seconds, mb / floor.seconds, floor.peak_rss_kib,
              converter.seconds / floor.seconds, converter.cpu_seconds, floor.cpu_seconds,
              converter.cpu_seconds / floor.cpu_seconds);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  fs::path base = "/tmp/larder-bench";
  bool keep = false;
  std::string converter = LARDER_BATCH;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--dir" && i + 1 < argc)
      base = argv[++i];
    else if (arg == "--keep")
      keep = true;
    else if (arg == "--converter" && i + 1 < argc)
      converter = fs::absolute(argv[++i]).string();
    else if (std::atoi(argv[i]) > 0)
      sizes.push_back(std::atoi(argv[i]));
    else {
      std::fprintf(stderr, "usage: %s [--dir DIR] [--keep] [--converter PATH] [SIZE_MB ...]\n",
                   argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {5, 200};

  std::printf("medians of %d runs; MB/s of input\n", runs);
  for (const int megabytes : sizes) {
    const fs::path dir = base / (std::to_string(megabytes) + "mb");
    fs::remove_all(dir);
    fs::create_directories(dir);
    bench::generate_export(dir / "INPUT.TXT", static_cast<std::uint64_t>(megabytes) * 1000000);
    bench::generate_measure_table(dir / "MEASURE.TXT");
    measure(dir, megabytes, converter);
    if (!keep) fs::remove_all(dir);
  }
  return 0;
}
