/*
 * Opens text files for writing and reading in a temporary directory and checks what reaches the
 * disk, which line is read first and which result codes failures give. The bodies run under
 * scripted::run, and its result and the file contents are checked once the body has returned.
 * Names match without regard to case: opening old.txt empties the existing OLD.TXT.
 */
#include "platform/text_file.h"

#include "platform/scripted/harness.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class Files : public test_support::InTempDir {};

TEST_F(Files, OpenForWritingCreatesOrEmpties) {
  std::ofstream("OLD.TXT") << "old contents\r\n";
  const auto result = scripted::run([] {
    TextFile old_file, new_file;
    EXPECT_EQ(open_write(old_file, "old.txt"), io_ok);
    EXPECT_EQ(open_write(new_file, "new.mmf"), io_ok);
    write_line(new_file, "line");
    close(new_file);
    close(old_file);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(read("OLD.TXT"), "");
  EXPECT_EQ(read("new.mmf"), "line\r\n");
}

TEST_F(Files, FailuresAreIoResultsNotErrors) {
  fs::create_directory("A_DIR");
  const auto result = scripted::run([] {
    TextFile file;
    EXPECT_EQ(open_write(file, "A_DIR"), io_access_denied);
    EXPECT_EQ(open_write(file, "NO_DIR\\X.TXT"), io_path_not_found);
    EXPECT_EQ(open_read(file, "MISSING.TXT"), io_file_not_found);
    EXPECT_EQ(open_read(file, "A_DIR"), io_access_denied);
    // Four failed opens in a row leave the variable closed, so it can go straight to another open.
    EXPECT_EQ(file.mode, TextFile::Mode::closed);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.error_report, "");
}

TEST_F(Files, OpenForReadingStartsAtTheFirstLine) {
  std::ofstream("MEASURE.TXT") << "CUP           c \r\nOZ            oz\r\n";
  const auto result = scripted::run([] {
    TextFile file;
    ASSERT_EQ(open_read(file, "measure.txt"), io_ok);
    Str<80> line;
    read_line(file, line);
    EXPECT_EQ(line.str(), "CUP           c ");
    // Opened again without a close in between: reading must restart at the CUP line, not go on to
    // OZ.
    ASSERT_EQ(open_read(file, "MEASURE.TXT"), io_ok);
    read_line(file, line);
    EXPECT_EQ(line.str(), "CUP           c ");
    close(file);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
}

} // namespace
} // namespace platform
