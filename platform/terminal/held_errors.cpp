#include "platform/terminal/held_errors.h"

#include "platform/file_descriptor.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace terminal::held_errors {

namespace {

int kept = -1;                           // the private file, made once
int standard_error = -1;                 // the real standard error while held
volatile std::sig_atomic_t held = false; // file descriptor 2 is the private file

void write_all(int fd, const char* bytes, ssize_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, static_cast<std::size_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= n;
  }
}

} // namespace

void hold() {
  if (held) return;
  if (kept < 0)
    kept = platform::above_standard_streams(memfd_create("held standard error", MFD_CLOEXEC));
  if (kept < 0) return;
  // A closed standard error stays closed afterwards.
  standard_error = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (dup2(kept, 2) < 0) {
    if (standard_error >= 0) close(standard_error);
    standard_error = -1;
    return;
  }
  held = true;
}

void release() {
  if (!held) return;
  const int saved = errno;
  held = false;
  if (standard_error >= 0) {
    dup2(standard_error, 2);
    close(standard_error);
  } else {
    close(2);
  }
  standard_error = -1;
  // Only async-signal-safe calls from here on.
  if (lseek(kept, 0, SEEK_SET) == 0) {
    std::array<char, 4096> buffer;
    for (ssize_t n; (n = read(kept, buffer.data(), buffer.size())) > 0;)
      write_all(2, buffer.data(), n);
  }
  if (ftruncate(kept, 0) == 0) lseek(kept, 0, SEEK_SET);
  errno = saved;
}

} // namespace terminal::held_errors
