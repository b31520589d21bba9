// Tests that run in a temporary directory of their own: it is made and
// entered before the test and removed after it, with helpers to read and
// write whole files there.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace test_support {

namespace fs = std::filesystem;

class InTempDir : public ::testing::Test {
protected:
  void SetUp() override {
    old_directory_ = fs::current_path();
    // A short name of capitals and digits reads as itself on the DOS side.
    char pattern[] = "/tmp/LDXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(old_directory_);
    // A test may have taken its own rights away from the directory.
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(directory_);
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path old_directory_, directory_;
};

// The lock of a conversion run on the current directory, held by someone
// else (as another process would hold it) while the value lives.
class HeldDirectoryLock {
public:
  HeldDirectoryLock() : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  HeldDirectoryLock(const HeldDirectoryLock&) = delete;
  HeldDirectoryLock& operator=(const HeldDirectoryLock&) = delete;
  ~HeldDirectoryLock() { ::close(fd_); }

private:
  int fd_;
};

} // namespace test_support
