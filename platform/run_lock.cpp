/*
 * Sorts a non-blocking flock on the current directory into three results.
 */
#include "platform/run_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace platform {

LockResult try_lock(int fd) {
  if (fd < 0) return LockResult::not_offered;
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return LockResult::taken;
  return errno == EWOULDBLOCK ? LockResult::held : LockResult::not_offered;
}

// The members are initialised in declaration order, so the directory is open before try_lock()
// gets its descriptor.
DirectoryLock::DirectoryLock()
    : directory_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      result_(try_lock(directory_.get())) {}

} // namespace platform
