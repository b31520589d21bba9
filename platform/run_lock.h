// The lock a conversion run takes on the run files of the current directory
// before it creates or empties any of them, so that two runs in one directory
// cannot mix their files. It is a lock on the directory itself (no lock file
// is left anywhere); the host drops it when the process ends, however it
// ends, so a killed run leaves none behind.
#pragma once

#include "platform/file_descriptor.h"

namespace platform {

// Takes the lock for the current directory and holds it while it lives,
// unless another run holds it (refused()). Where the host offers no lock (a
// directory that cannot be opened, a file system without locks) the run goes
// on without one.
class DirectoryLock {
public:
  DirectoryLock();
  bool refused() const { return refused_; }

private:
  OwnedFd directory_; // held open while the lock is held
  bool refused_;
};

} // namespace platform
