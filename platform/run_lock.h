// The lock a conversion run takes on the run files of the current directory
// before it creates or empties any of them, so that two runs in one directory
// cannot mix their files. It is a lock on the directory itself (no lock file
// is left anywhere); the host drops it when the process ends, however it
// ends, so a killed run leaves none behind.
#pragma once

namespace platform {

struct DirectoryLock {
  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
  int fd = -1; // the directory, held open while the lock is held
};

// Takes the lock for the current directory; false when another run holds it.
// Where the host offers no lock (a directory that cannot be opened, a file
// system without locks) the run goes on without one.
bool lock_current_directory(DirectoryLock& lock);

} // namespace platform
