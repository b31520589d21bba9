#include "shell/run/batch.h"

#include "platform/console.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "shell/run/conversion_run.h"
#include "shell/shared/shared.h"

#include <string_view>

namespace shell {

namespace {

[[noreturn]] void usage_error(std::string_view why) {
  host::write_standard_error(std::string(why) + "usage: larder-batch INPUT EXPORT\n");
  platform::exit_program(2);
}

// A name longer than the field that holds it would be cut and then name
// another file.
bool fits(std::string_view name) {
  return !name.empty() && name.size() <= static_cast<std::size_t>(decltype(input_name)::capacity);
}

} // namespace

void run_batch(int argc, char** argv) {
  platform::console::use_standard_output();
  reset_shared_state();
  if (argc != 3) usage_error("");
  const std::string_view input = argv[1], output = argv[2];
  if (!fits(input) || !fits(output)) usage_error("larder-batch: empty or over-long file name\n");

  announce_input(input);
  if (refuse_input()) platform::exit_program(1);
  export_name = output;
  if (refuse_export_name()) platform::exit_program(1);
  platform::exit_program(run_conversion() ? 0 : 1);
}

} // namespace shell
