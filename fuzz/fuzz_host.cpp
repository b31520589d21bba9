/*
 * Stands in for the host platform in memory, so a conversion runs without a terminal, real delays
 * or the end of the process. Text written through the host collects in two strings that the target
 * reads and clears between runs. Waits and sleeps only advance a counter, which is also the time
 * reported. Both ways of leaving throw, so the caller of a run must catch ProgramEnded.
 */
#include "fuzz/fuzz_host.h"

#include "platform/console.h"
#include "platform/host.h"
#include "platform/line_walk.h"
#include "platform/machine.h"

#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace fuzz_host {

namespace {
std::string out, err;
std::uint64_t clock_ms = 0;
} // namespace

std::string& standard_output() {
  return out;
}
std::string& standard_error() {
  return err;
}
void clear() {
  out.clear();
  err.clear();
}

std::string start_converter_target(std::string_view name, WorkPlaces& places) {
  namespace fs = std::filesystem;
  if (std::string error = platform::use_line_walk_of_environment(); !error.empty()) return error;
  const char* base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/larder-" + std::string(name) + "-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (!mkdtemp(pattern.data())) return "cannot create a temporary directory";
  places.work_dir = pattern;
  places.home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (places.home < 0) return "cannot open the start directory";
  platform::reset_machine();
  platform::console::use_standard_output();
  // Static because the exit handler captures nothing; constructed before atexit registers the
  // handler, so it is destroyed only after the handler has run.
  static fs::path removed_at_exit;
  removed_at_exit = places.work_dir;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(removed_at_exit, ec);
  });
  return {};
}

} // namespace fuzz_host

namespace host {

int screen_rows() {
  return 25;
}

void enable_mouse() {}

void present(const std::uint8_t*, int, const CursorState&) {}

// There is no keyboard: a program that waits for a key ends as the batch
// converter's would.
bool wait_input(int timeout_ms, InputEvent&) {
  // leave throws, so a negative timeout never reaches the unsigned cast below.
  if (timeout_ms < 0) leave(1);
  fuzz_host::clock_ms += static_cast<std::uint64_t>(timeout_ms);
  return false;
}

bool wait_input_polling(int poll_ms, InputEvent& event) {
  return wait_input(poll_ms, event);
}

std::uint64_t now_ms() {
  return fuzz_host::clock_ms;
}
void sleep_ms(int milliseconds) {
  if (milliseconds > 0) fuzz_host::clock_ms += static_cast<std::uint64_t>(milliseconds);
}

void tone(int) {}
void silence() {}

bool write_standard_output(std::string_view text) {
  fuzz_host::out += text;
  return true;
}
bool write_standard_error(std::string_view text) {
  fuzz_host::err += text;
  return true;
}

void restore() {}

void leave(int code) {
  throw fuzz_host::ProgramEnded{code};
}

void leave_by_signal(int signal) {
  // The shell's convention: signal 2 gives code 130.
  throw fuzz_host::ProgramEnded{128 + signal};
}

} // namespace host
