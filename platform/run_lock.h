// The lock a conversion run takes on the run files of the current directory
// before it creates or empties any of them, so that two runs in one directory
// cannot mix their files. It is a lock on the directory itself (no lock file
// is left anywhere); the host drops it when the process ends, however it
// ends, so a killed run leaves none behind.
#pragma once

#include "platform/file_descriptor.h"

namespace platform {

// An exclusive flock on fd, not waited for: taken, held by another open of
// the file, or not offered by the host (a file system without locks, such as
// some network file systems).
enum class LockResult { taken, held, not_offered };
LockResult try_lock(int fd);

// Takes the lock for the current directory and holds it while it lives,
// unless another run holds it (refused()). Where the file system offers no
// lock the run goes on without one (unlocked()); so it does, with no lock to
// try, in a directory that cannot be opened (one searched but not listed).
class DirectoryLock {
public:
  DirectoryLock();
  bool refused() const { return result_ == LockResult::held; }
  bool unlocked() const { return directory_.get() >= 0 && result_ == LockResult::not_offered; }

private:
  OwnedFd directory_; // held open while the lock is held
  LockResult result_;
};

} // namespace platform
