#include "platform/file_descriptor.h"

#include "platform/stop_signals.h"

#include <cerrno>
#include <fcntl.h>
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

// While a stop is asked for, fd does not block, and its own flags are put
// back when the value goes.
class NotWaitingWhenStopping {
public:
  explicit NotWaitingWhenStopping(int fd) : fd_(fd) {}
  NotWaitingWhenStopping(const NotWaitingWhenStopping&) = delete;
  NotWaitingWhenStopping& operator=(const NotWaitingWhenStopping&) = delete;
  ~NotWaitingWhenStopping() {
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

private:
  int fd_;
  int flags_ = -1;
};

} // namespace

// Once a stop is asked for, the program is on its way out and does not wait
// for a reader that may never come (a full pipe): what fd cannot take at once
// is not written.
bool write_all(int fd, std::string_view bytes) {
  NotWaitingWhenStopping not_waiting(fd);
  while (!bytes.empty()) {
    const bool stopping = not_waiting.stopping();
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR && !stopping && !stop_requested()) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

} // namespace platform
