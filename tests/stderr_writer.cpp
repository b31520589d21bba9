// A stand-in for a library that writes to standard error by itself (as the
// sound library does when it cannot make its directory): loaded into a
// program with LD_PRELOAD, it writes one line to file descriptor 2 a second
// after the program starts, while the program's screen is up.
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace {

void* write_later(void*) {
  timespec second{1, 0};
  nanosleep(&second, nullptr);
  static constexpr char line[] = "stderr-writer: a message of a library\n";
  (void)!write(2, line, sizeof line - 1);
  return nullptr;
}

__attribute__((constructor)) void start_writer() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, write_later, nullptr) == 0) pthread_detach(thread);
}

} // namespace
