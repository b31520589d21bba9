// A program may end with its file variables still open, for example after a
// run-time error. Their release at exit must not touch state of the text-file
// module that is already gone (the sanitizer build reports it if it does).
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

TextFile left_open; // as the shell's file variables are

TEST(TextFileExit, FilesLeftOpenAreReleasedSafelyAtExit) {
  const fs::path old_directory = fs::current_path();
  char pattern[] = "/tmp/platform_text_file_exit_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  fs::current_path(pattern);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (open_write(left_open, "OUT.TXT") != 0) ::_exit(2);
    write_line(left_open, "kept");
    flush_open_files();
    std::exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size("OUT.TXT"), 6u);
  fs::current_path(old_directory);
  fs::remove_all(pattern);
}

} // namespace
} // namespace platform
