// Golden outputs: what larder-batch makes of a fixed set of exports (the
// examples, the fuzz seed corpus, and generated exports of several seeds and
// sizes), every output file, the console lines and the exit status, compared
// byte for byte with what was recorded, by each line walk
// (LARDER_LINE_WALK). The outputs of the small cases are
// kept as files in tests/golden/<case>/, those of the generated exports as
// SHA-256 digests in tests/golden/generated.sha256.
//
// A change that means to change the output records them anew with
//   LARDER_GOLDEN_RECORD=1 build/release/tests/golden_outputs_tests
// and the difference is reviewed in the commit.
#include "bench/export_generator.h"
#include "golden_files.h"
#include "platform/line_walk.h"
#include "sha256.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = GOLDEN_DIR;
const fs::path digests_file = golden_dir / "generated.sha256";

// Every file a run can write, and the two that hold what it printed.
constexpr const char* output_names[] = {"OUT.MMF",     "QB2COL.TXT",  "ERRORS.TXT", "TEXTONLY.TXT",
                                        "TOOLONG.TXT", "console.txt", "status.txt"};
constexpr std::string_view fuzz_separator = "\n@@INPUT@@\n";

bool recording() {
  const char* value = std::getenv("LARDER_GOLDEN_RECORD");
  return value != nullptr && std::string_view(value) == "1";
}

struct Case {
  std::string name;       // also the folder of its golden files
  std::string input;      // the export file's name in the run's directory
  bool digests = false;   // outputs kept as digests rather than files
  fs::path example;       // an example export, next to its measure table
  fs::path fuzz_input;    // a fuzz corpus input (table and export in one)
  std::uint64_t seed = 0; // a generated export: seed and size in bytes
  std::uint64_t bytes = 0;
};

// Test names and messages show a case by its name.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const char* example : {"BAKING.TXT", "SUPPERS.TXT"}) {
    Case& c = cases.emplace_back();
    c.name = std::string("example_") + example;
    c.input = example;
    c.example = fs::path(EXAMPLES_DIR) / example;
  }
  std::vector<fs::path> corpus;
  for (const auto& entry : fs::directory_iterator(CORPUS_DIR)) corpus.push_back(entry.path());
  std::sort(corpus.begin(), corpus.end());
  for (const fs::path& input : corpus) {
    Case& c = cases.emplace_back();
    c.name = "corpus_" + input.filename().string();
    c.input = "INPUT.TXT";
    c.fuzz_input = input;
  }
  const struct {
    std::uint64_t seed, bytes;
  } generated[] = {{bench::default_seed, 5'000'000},
                   {1, 200'000},
                   {2, 1'000'000},
                   {3, 2'000'000},
                   {4, 3'000'000},
                   {5, 20'000'000}};
  for (const auto& [seed, bytes] : generated) {
    Case& c = cases.emplace_back();
    c.name = "generated_" + std::to_string(seed) + "_" + std::to_string(bytes);
    c.input = "INPUT.TXT";
    c.digests = true;
    c.seed = seed;
    c.bytes = bytes;
  }
  return cases;
}

std::string read_file(const fs::path& path) {
  return test_support::read_whole_file(path);
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes the case's export and measure table into the current directory.
void prepare_input(const Case& c) {
  if (!c.example.empty()) {
    fs::copy_file(c.example, c.input);
    fs::copy_file(c.example.parent_path() / "MEASURE.TXT", "MEASURE.TXT");
  } else if (!c.fuzz_input.empty()) {
    const std::string bytes = read_file(c.fuzz_input);
    const std::size_t cut = bytes.find(fuzz_separator);
    const bool split = cut != std::string::npos;
    write_file("MEASURE.TXT", split ? std::string_view(bytes).substr(0, cut) : "");
    write_file(c.input,
               split ? std::string_view(bytes).substr(cut + fuzz_separator.size()) : bytes);
  } else {
    bench::generate_export(c.input, c.bytes, c.seed);
    bench::generate_measure_table("MEASURE.TXT");
  }
}

// Runs larder-batch INPUT OUT.MMF in the current directory by the walk;
// standard output goes to console.txt, and status.txt holds the exit status
// and standard error.
void run_converter(const Case& c, platform::LineWalk walk) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("LARDER_LINE_WALK", std::string(platform::name_of(walk)).c_str(), 1);
    const int out = ::open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("stderr.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    execl(LARDER_BATCH, "larder-batch", c.input.c_str(), "OUT.MMF", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  write_file("status.txt",
             "exit " + std::to_string(WEXITSTATUS(status)) + "\n" + read_file("stderr.tmp"));
  fs::remove("stderr.tmp");
}

// The outputs of the run: file name to content.
std::map<std::string, std::string> run_outputs() {
  std::map<std::string, std::string> outputs;
  for (const char* name : output_names)
    if (fs::exists(name)) outputs[name] = read_file(name);
  return outputs;
}

using test_support::Digests;

// generated.sha256: case -> file -> digest.
Digests read_digests() {
  return test_support::read_digests(digests_file);
}

void write_digests(const Digests& digests) {
  std::string text;
  for (const auto& [name, files] : digests)
    for (const auto& [file, digest] : files) text += digest + "  " + name + "/" + file + "\n";
  write_file(digests_file, text);
}

class GoldenOutputs : public test_support::InTempDir,
                      public ::testing::WithParamInterface<std::tuple<Case, platform::LineWalk>> {};

TEST_P(GoldenOutputs, AreUnchanged) {
  const auto& [c, walk] = GetParam();
  if (!platform::processor_has(walk))
    GTEST_SKIP() << "this processor lacks AVX2: the vectors walk is not tested";
  // The outputs are recorded by the byte walk, the plain one.
  if (recording() && walk != platform::LineWalk::bytes) GTEST_SKIP();
  prepare_input(c);
  run_converter(c, walk);
  const auto outputs = run_outputs();
  ASSERT_TRUE(outputs.contains("OUT.MMF"));

  if (c.digests) {
    std::map<std::string, std::string> digests;
    for (const auto& [file, bytes] : outputs) digests[file] = test_support::sha256_hex(bytes);
    if (recording()) {
      Digests all = read_digests();
      all[c.name] = digests;
      write_digests(all);
      return;
    }
    EXPECT_EQ(digests, read_digests()[c.name]);
    return;
  }

  const fs::path golden = golden_dir / c.name;
  if (recording()) {
    fs::remove_all(golden);
    fs::create_directories(golden);
    for (const auto& [file, bytes] : outputs) write_file(golden / file, bytes);
    return;
  }
  test_support::Files expected;
  for (const auto& entry : fs::directory_iterator(golden))
    expected[entry.path().filename().string()] = read_file(entry.path());
  test_support::expect_golden_files(expected, outputs, golden.string());
}

INSTANTIATE_TEST_SUITE_P(Exports, GoldenOutputs,
                         ::testing::Combine(::testing::ValuesIn(all_cases()),
                                            ::testing::Values(platform::LineWalk::bytes,
                                                              platform::LineWalk::vectors)),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param).name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name + "_" +
                                  std::string(platform::name_of(std::get<1>(info.param)));
                         });

// The digests are only as good as the hash: known answers of SHA-256.
TEST(Sha256, KnownAnswers) {
  EXPECT_EQ(test_support::sha256_hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(test_support::sha256_hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(test_support::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(test_support::sha256_hex(std::string(1'000'000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

} // namespace
