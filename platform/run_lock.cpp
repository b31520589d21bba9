#include "platform/run_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace platform {

namespace {

// Locks the directory open as fd; false only when another run holds it.
bool lock(int fd) {
  if (fd < 0) return true;
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno != EWOULDBLOCK;
}

} // namespace

DirectoryLock::DirectoryLock()
    : directory_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      refused_(!lock(directory_.get())) {}

} // namespace platform
