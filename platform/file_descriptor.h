// Host file descriptors: one owned for as long as a scope holds it, and
// writing every byte to one.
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

// Writes all of bytes to fd, writing again after a signal interrupted a write
// (unless it asked for a stop: see platform/stop_signals.h). False when a
// write failed; errno then says why (ENOSPC for a write that took nothing).
bool write_all(int fd, std::string_view bytes);

} // namespace platform
