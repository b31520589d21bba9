// Fuzz target of the converter against the plain engine (tests/plain): both
// convert every input, and the first difference in any file they write, in
// the console or in the counts of recipes not kept aborts with what differs.
//
// The input is a measure table and an export file joined by the line
// "@@INPUT@@", as for the convert target. A digest of the input chooses the
// output options (--end-line, --charset) and, for one input in eight, a run
// file that cannot be created. The converter takes the line walk that
// LARDER_LINE_WALK names, or the quickest.
#include "convert/convert.h"
#include "fuzz/fuzz_host.h"
#include "platform/console.h"
#include "platform/line_walk.h"
#include "tests/differential/engine_run.h"
#include "tests/plain/convert.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view separator = "\n@@INPUT@@\n";

fuzz_host::WorkPlaces places;

[[noreturn]] void fail(const std::string& what) {
  if (places.home >= 0 && fchdir(places.home) != 0) std::abort();
  std::fprintf(stderr, "\n*** differential_fuzz: %s\n", what.c_str());
  std::abort();
}

// FNV-1a of the input, for the choices of its run.
std::uint64_t digest(std::string_view bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ull;
  return hash;
}

differential::RunSetup setup_of(std::uint64_t hash) {
  differential::RunSetup setup;
  setup.options.end_line =
      hash & 1 ? convert::EndLine::short_dashes : convert::EndLine::long_dashes;
  setup.options.charset = hash & 2 ? platform::Charset::utf8 : platform::Charset::cp437;
  constexpr std::string_view blockable[] = {"TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"};
  if ((hash >> 2 & 7) == 0) setup.blocked = blockable[(hash >> 5) % 3];
  return setup;
}

// One engine's run: its outputs and its console.
std::string run(differential::Engine engine, std::string_view table, std::string_view text,
                const differential::RunSetup& setup, differential::Outputs& outputs) {
  differential::clean_directory();
  fuzz_host::clear();
  std::string reason;
  try {
    if (!differential::run_engine(engine, table, text, setup, outputs, reason)) fail(reason);
  } catch (const fuzz_host::ProgramEnded& end) {
    fail("a conversion ended the program with exit code " + std::to_string(end.code) + ": " +
         fuzz_host::standard_error());
  }
  platform::console::flush();
  return fuzz_host::standard_output();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const std::string error = fuzz_host::start_converter_target("differential", places);
      !error.empty())
    fail(error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = bytes.find(separator);
  const std::string_view table = cut == std::string_view::npos ? "" : bytes.substr(0, cut);
  const std::string_view text =
      cut == std::string_view::npos ? bytes : bytes.substr(cut + separator.size());
  const differential::RunSetup setup = setup_of(digest(bytes));
  if (chdir(places.work_dir.c_str()) != 0) fail("cannot enter the temporary directory");
  differential::Outputs product, plain;
  const std::string product_console = run(convert::convert_recipes, table, text, setup, product);
  const std::string plain_console = run(plain::convert_recipes, table, text, setup, plain);
  if (const std::string what =
          differential::difference(product, product_console, plain, plain_console);
      !what.empty())
    fail("the converter (line walk " + std::string(platform::name_of(platform::line_walk())) +
         ") and the plain engine differ: " + what);
  if (fchdir(places.home) != 0) std::abort();
  return 0;
}
