#include "platform/file_descriptor.h"

#include "platform/stop_signals.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

int above_standard_streams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

namespace {

// Once a stop is asked for, fd does not block: a full pipe is waited for with
// poll, within the time the stop gives its writes. Its own flags are put back
// when the value goes.
class WaitingBoundedWhenStopping {
public:
  explicit WaitingBoundedWhenStopping(int fd) : fd_(fd) {}
  WaitingBoundedWhenStopping(const WaitingBoundedWhenStopping&) = delete;
  WaitingBoundedWhenStopping& operator=(const WaitingBoundedWhenStopping&) = delete;
  ~WaitingBoundedWhenStopping() {
    if (flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_);
  }
  // Whether the program is being stopped.
  bool stopping() {
    if (!stop_requested()) return false;
    if (flags_ < 0) {
      flags_ = ::fcntl(fd_, F_GETFL);
      if (flags_ >= 0 && ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK) != 0) flags_ = -1;
    }
    return true;
  }
  // Waits until fd can take more (or has failed) within the stop's time;
  // false when that time ran out first.
  bool writable_in_time() const {
    for (;;) {
      const int left = stop_write_wait_left_ms();
      if (left <= 0) return false;
      pollfd waiting = {fd_, POLLOUT, 0};
      const int ready = ::poll(&waiting, 1, left);
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return true; // the write says what is wrong
    }
  }

private:
  int fd_;
  int flags_ = -1;
};

} // namespace

// Once a stop is asked for, the program is on its way out: a full pipe gets
// a bounded time to take the rest (see platform/stop_signals.h), and what it
// has not taken then is not written (errno EAGAIN).
bool write_all(int fd, std::string_view bytes) {
  WaitingBoundedWhenStopping waiting(fd);
  while (!bytes.empty()) {
    const bool stopping = waiting.stopping();
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && stopping) {
      if (waiting.writable_in_time()) continue;
      errno = EAGAIN;
      return false;
    }
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

} // namespace platform
