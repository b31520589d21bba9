// Writing every byte to a file descriptor, through interrupting signals and
// partial writes, and the failure of a full device.
#include "platform/file_descriptor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

void ignore_signal(int) {}

TEST(WriteAll, EveryByteArrivesThroughInterruptedAndPartialWrites) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const platform::OwnedFd reader(pipe_fds[0]);
  const int writer = pipe_fds[1];
  ASSERT_GT(::fcntl(writer, F_SETPIPE_SZ, 4096), 0);
  std::string bytes(256 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);

  // A timer signal without SA_RESTART interrupts the writes that wait for
  // room in a small pipe while the reader drains it slowly: a write that has
  // taken nothing yet fails with EINTR, one that has taken some returns short.
  struct sigaction action {
  }, previous{};
  action.sa_handler = ignore_signal;
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  const itimerval often{{0, 200}, {0, 200}}, off{};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &often, nullptr), 0);
  std::string received;
  std::thread drain([&] {
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(reader.get(), chunk, sizeof chunk);
      if (n == 0) break;
      if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  const bool written = platform::write_all(writer, bytes);
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::close(writer); // the reader sees the end
  drain.join();
  ::sigaction(SIGALRM, &previous, nullptr);
  EXPECT_TRUE(written);
  EXPECT_TRUE(received == bytes) << received.size() << " bytes of " << bytes.size();
}

TEST(WriteAll, AFullDeviceFailsWithItsReason) {
  const platform::OwnedFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_GE(full.get(), 0);
  errno = 0;
  EXPECT_FALSE(platform::write_all(full.get(), "x"));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(platform::write_all(full.get(), ""));
}

} // namespace
