/*
 * Opens real files in a temporary directory through open_for_reading and open_for_writing. Each
 * test prepares the directory with host calls, then makes the shell calls inside scripted::run. An
 * exit code of -1 there means the body returned without ending the program.
 */
#include "shell/console/console.h"

#include "platform/scripted/harness.h"
#include "platform/text_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace shell {
namespace {

namespace fs = std::filesystem;

class Files : public test_support::InTempDir {};

// "old.txt" has to find OLD.TXT whatever the case, or the old contents would survive.
TEST_F(Files, OpenForWritingCreatesOrEmpties) {
  std::ofstream("OLD.TXT") << "old contents\r\n";
  const auto result = scripted::run([] {
    platform::TextFile old_file, new_file;
    EXPECT_TRUE(open_for_writing(old_file, "old.txt"));
    EXPECT_TRUE(open_for_writing(new_file, "new.mmf"));
    platform::write_line(new_file, "line");
    platform::close(new_file);
    platform::close(old_file);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(read("OLD.TXT"), "");
  EXPECT_EQ(read("new.mmf"), "line\r\n");
}

TEST_F(Files, FailuresAreResultsNotErrors) {
  fs::create_directory("A_DIR");
  const auto result = scripted::run([] {
    platform::TextFile file;
    EXPECT_FALSE(open_for_writing(file, "A_DIR"));
    EXPECT_FALSE(open_for_writing(file, "NO_DIR\\X.TXT"));
    EXPECT_FALSE(open_for_reading(file, "MISSING.TXT"));
    EXPECT_FALSE(open_for_reading(file, "A_DIR"));
    // One variable serves all four attempts, so a failed open must leave it closed.
    EXPECT_EQ(file.mode, platform::TextFile::Mode::closed);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.error_report, "");
}

TEST_F(Files, OpenForReadingStartsAtTheFirstLine) {
  std::ofstream("MEASURE.TXT") << "CUP           c \r\nOZ            oz\r\n";
  const auto result = scripted::run([] {
    platform::TextFile file;
    ASSERT_TRUE(open_for_reading(file, "measure.txt"));
    Str<80> line;
    platform::read_line(file, line);
    EXPECT_EQ(line.str(), "CUP           c ");
    // Opened again without a close: reading on from the old position would give the OZ line
    // instead.
    ASSERT_TRUE(open_for_reading(file, "MEASURE.TXT"));
    platform::read_line(file, line);
    EXPECT_EQ(line.str(), "CUP           c ");
    platform::close(file);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
}

} // namespace
} // namespace shell
