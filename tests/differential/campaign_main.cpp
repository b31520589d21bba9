// A campaign of the differential fuzz target's comparison (fuzz/
// differential_fuzz.cpp) without a fuzzer: RUNS inputs from the export
// generator's adversarial cases, some with bytes changed at random, each
// compared under both line walks (the one the processor lacks is said and
// left out). Built without coverage instrumentation, so that it runs many
// times faster than the fuzzer. An input on which the engines differ is kept
// as differential-SEED.txt in the start directory before the comparison
// aborts; `fuzz_differential differential-SEED.txt` (tools/fuzz's build)
// replays it. With --seeds, it writes the inputs of seeds 1 to COUNT into
// DIR instead, as the fuzz target's seed corpus.
//   differential_campaign RUNS [FIRST-SEED]
//   differential_campaign --seeds DIR COUNT
#include "bench/export_generator.h"
#include "platform/line_walk.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being compared, and where it is kept if the comparison aborts.
std::string input;
std::string kept_name;
int start_directory = -1;

void keep_input(int) {
  const int fd = ::openat(start_directory, kept_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, input.data(), input.size());
    ::close(fd);
  }
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

std::uint64_t mix(std::uint64_t z) { // splitmix64's finaliser
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The input of a seed: an adversarial case, joined as the fuzz target reads
// it; one in four has a few bytes replaced, inserted or removed.
void make_input(std::uint64_t seed) {
  std::uint64_t state = mix(seed);
  const auto next = [&state] { return state = mix(state + 0x9E3779B97F4A7C15ull); };
  const int recipes = 1 + static_cast<int>(next() % 30);
  const bench::GeneratedCase c = bench::generate_adversarial_case(seed, recipes);
  input = c.measure_table + "\n@@INPUT@@\n" + c.export_text;
  if (next() % 4 != 0 || input.empty()) return;
  const int changes = 1 + static_cast<int>(next() % 8);
  for (int i = 0; i < changes && !input.empty(); ++i) {
    const std::size_t at = next() % input.size();
    const auto byte = static_cast<char>(next() & 0xFF);
    switch (next() % 3) {
    case 0: input[at] = byte; break;
    case 1: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
    default: input.erase(at, 1); break;
    }
  }
}

// Writes the inputs of seeds 1 to count into the directory.
int write_seeds(const std::string& directory, std::uint64_t count) {
  for (std::uint64_t seed = 1; seed <= count; ++seed) {
    make_input(seed);
    const std::string name = directory + "/generated_" + std::to_string(seed);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr || std::fwrite(input.data(), 1, input.size(), file) != input.size() ||
        std::fclose(file) != 0) {
      std::fprintf(stderr, "differential_campaign: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--seeds")
    return write_seeds(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: differential_campaign RUNS [FIRST-SEED]\n"
                         "       differential_campaign --seeds DIR COUNT\n");
    return 2;
  }
  const std::uint64_t runs = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t first = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1;
  start_directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  LLVMFuzzerInitialize(&argc, &argv);
  std::vector<platform::LineWalk> walks;
  for (const platform::LineWalk walk : {platform::LineWalk::bytes, platform::LineWalk::vectors}) {
    if (platform::processor_has(walk))
      walks.push_back(walk);
    else
      std::printf("this processor lacks AVX2: the vectors walk is not compared\n");
  }
  std::signal(SIGABRT, keep_input);
  std::uint64_t compared = 0;
  for (std::uint64_t seed = first; seed < first + runs; ++seed) {
    make_input(seed);
    kept_name = "differential-" + std::to_string(seed) + ".txt";
    for (const platform::LineWalk walk : walks) {
      platform::use_line_walk(walk);
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
      ++compared;
    }
    if ((seed - first + 1) % 100'000 == 0) {
      std::printf("seeds %llu to %llu: %llu comparisons, no difference\n",
                  static_cast<unsigned long long>(first), static_cast<unsigned long long>(seed),
                  static_cast<unsigned long long>(compared));
      std::fflush(stdout);
    }
  }
  std::printf("seeds %llu to %llu: %llu comparisons, no difference\n",
              static_cast<unsigned long long>(first),
              static_cast<unsigned long long>(first + runs - 1),
              static_cast<unsigned long long>(compared));
  return 0;
}
