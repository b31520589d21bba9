// The converter against the plain engine (tests/plain) on generated exports:
// every file, the console and the counts of recipes not kept, byte for byte,
// under each output option and with each line walk. The exports reach the
// line shapes the fast paths have special cases for (bench/export_generator.h).
#include "bench/export_generator.h"
#include "convert/convert.h"
#include "platform/console.h"
#include "platform/line_walk.h"
#include "platform/scripted/harness.h"
#include "temp_dir.h"
#include "tests/differential/engine_run.h"
#include "tests/plain/convert.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using differential::Engine, differential::Outputs, differential::RunSetup;

// One engine's run in the current directory: its outputs and its console.
struct EngineRun {
  Outputs outputs;
  std::string console;
};

EngineRun run(Engine engine, const bench::GeneratedCase& c, const RunSetup& setup) {
  EngineRun result;
  differential::clean_directory();
  const scripted::Result ran = scripted::run([&] {
    platform::console::use_standard_output();
    std::string reason;
    ASSERT_TRUE(differential::run_engine(engine, c.measure_table, c.export_text, setup,
                                         result.outputs, reason))
        << reason;
  });
  EXPECT_EQ(ran.exit_code, -1) << ran.error_report << ran.standard_error;
  result.console = ran.standard_output;
  return result;
}

// Every setup of a run: the four output options, and each run file that
// cannot be created.
std::vector<RunSetup> setups() {
  std::vector<RunSetup> all;
  for (const convert::EndLine end_line :
       {convert::EndLine::long_dashes, convert::EndLine::short_dashes})
    for (const platform::Charset charset : {platform::Charset::cp437, platform::Charset::utf8})
      all.push_back({{end_line, charset}, ""});
  for (const std::string_view blocked : {"TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"})
    all.push_back({{}, blocked});
  return all;
}

class Differential : public test_support::InTempDir,
                     public ::testing::WithParamInterface<platform::LineWalk> {
protected:
  void SetUp() override {
    if (!platform::processor_has(GetParam()))
      GTEST_SKIP() << "this processor lacks AVX2: the vectors walk is not compared";
    InTempDir::SetUp();
    platform::use_line_walk(GetParam());
  }
  void TearDown() override {
    if (!platform::processor_has(GetParam())) return;
    InTempDir::TearDown();
    platform::use_line_walk(platform::processor_has(platform::LineWalk::vectors)
                                ? platform::LineWalk::vectors
                                : platform::LineWalk::bytes);
  }

  // Both engines on the case under every setup; says what differs first.
  static void expect_same(const bench::GeneratedCase& c, const std::string& name) {
    for (const RunSetup& setup : setups()) {
      const EngineRun product = run(convert::convert_recipes, c, setup);
      const EngineRun plain = run(plain::convert_recipes, c, setup);
      const std::string what =
          differential::difference(product.outputs, product.console, plain.outputs, plain.console);
      ASSERT_EQ(what, "") << name << ", end line "
                          << (setup.options.end_line == convert::EndLine::short_dashes ? "short"
                                                                                       : "long")
                          << ", charset "
                          << (setup.options.charset == platform::Charset::utf8 ? "utf-8" : "cp437")
                          << (setup.blocked.empty() ? "" : ", blocked ") << setup.blocked;
    }
  }
};

TEST_P(Differential, AgreeOnGeneratedExports) {
  for (std::uint64_t seed = 1; seed <= 250 && !HasFatalFailure(); ++seed)
    expect_same(bench::generate_adversarial_case(seed), "seed " + std::to_string(seed));
}

// Exports that cross the text reader's 64 KiB buffer, some of them more
// than once.
TEST_P(Differential, AgreeOnExportsLargerThanTheReadersBuffer) {
  for (std::uint64_t seed = 1; seed <= 6 && !HasFatalFailure(); ++seed) {
    bench::GeneratedCase c = bench::generate_adversarial_case(seed);
    c.export_text = bench::generate_adversarial_export_of_size(seed, 70'000 + 40'000 * seed);
    expect_same(c, "large export of seed " + std::to_string(seed));
  }
}

INSTANTIATE_TEST_SUITE_P(Walks, Differential,
                         ::testing::Values(platform::LineWalk::bytes, platform::LineWalk::vectors),
                         [](const auto& info) {
                           return std::string(platform::name_of(info.param));
                         });

} // namespace
