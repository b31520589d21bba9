// The headless backend: a virtual PC without screen, keyboard or speaker, for
// programs that only convert files and write lines to standard output.
#include "platform/host.h"

#include "platform/file_descriptor.h"
#include "platform/stop_signals.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace host {

int screen_rows() {
  return 25;
}

void enable_mouse() {}

void present(const std::uint8_t*, int, const CursorState&) {}

// There is no keyboard: waiting for input ends the program as the end of its
// input would, rather than hanging.
bool wait_input(int timeout_ms, InputEvent&) {
  if (timeout_ms < 0) leave(1);
  return false;
}

bool wait_input_polling(int poll_ms, InputEvent& event) {
  return wait_input(poll_ms, event);
}

std::uint64_t now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleep_ms(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void tone(int) {}
void silence() {}

bool write_standard_output(std::string_view text) {
  return platform::write_all(1, text);
}
bool write_standard_error(std::string_view text) {
  return platform::write_all(2, text);
}

void restore() {}

void leave(int code) {
  std::exit(code);
}

void leave_by_signal(int signal) {
  platform::die_by_signal(signal);
}

} // namespace host
