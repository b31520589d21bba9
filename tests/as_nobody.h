// Runs a piece of a test as an unprivileged user: as "nobody" in a child
// process when the test runs as the superuser (who may read any file), else
// in this process. The piece returns a text (its failure, or what it
// found), which reaches the test through a pipe.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

inline std::string as_nobody(const std::function<std::string()>& piece) {
  if (::geteuid() != 0) return piece();
  constexpr uid_t nobody = 65534;
  int report[2];
  EXPECT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  EXPECT_GE(child, 0);
  if (child == 0) {
    ::close(report[0]);
    const bool dropped =
        ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
    std::string text = "cannot become nobody";
    try {
      if (dropped) text = piece();
    } catch (const std::exception& e) { // the child must not go on to other tests
      text = e.what();
    }
    const auto written = ::write(report[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(report[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return text;
}

} // namespace test_support
