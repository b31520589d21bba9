// Host file descriptors: one owned for as long as a scope holds it, one kept
// off the standard streams' numbers, and writing every byte to one.
#pragma once

#include <string_view>

namespace platform {

// An open file descriptor (or -1), closed when the owner goes.
class OwnedFd {
public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd();
  int get() const { return fd_; }

private:
  int fd_;
};

// fd itself when it is above the standard streams (0-2), else a copy of it
// above them (close-on-exec), fd closed: a program started with a standard
// stream closed is given that number for the next file it opens, where a
// write to the stream would land. -1 when fd is -1 or no copy could be made.
int above_standard_streams(int fd);

// Writes all of bytes to fd, writing again after a signal interrupted a write.
// Once a stop is asked for, a full pipe is waited for only within the time
// the stop gives (see platform/stop_signals.h). False when a write failed;
// errno then says why (ENOSPC for a write that took nothing, EAGAIN for a
// pipe that took nothing in the stop's time).
bool write_all(int fd, std::string_view bytes);

} // namespace platform
