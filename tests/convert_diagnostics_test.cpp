/*
 * Checks what the report functions leave behind on the console, in the ERRORS.TXT log and, for the
 * truncation reports, in the caller's count, length and line. The tests hand their reports to the
 * fixture's run, which binds a log for them, and then look at the output and the log file. The log
 * starts unopened and is created by the first report that needs it, so several tests put an older
 * ERRORS.TXT in place to see whether it is replaced or kept.
 */
#include "convert/diagnostics.h"

#include "platform/console.h"
#include "platform/scripted/harness.h"
#include "platform/text_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace convert {
namespace {

namespace fs = std::filesystem;

// A recipe of that title.
RecipeBuffer titled(std::string_view title) {
  RecipeBuffer recipe;
  // The truncation tests count on the reset leaving truncation_reported false, since a set flag
  // silences their reports.
  reset_recipe(recipe);
  recipe.title_line() = title;
  return recipe;
}

class Diagnostics : public test_support::InTempDir {
protected:
  // Runs the reports as one conversion run would, with the console on
  // standard output and the run's own log, and closes the log as the shell
  // does afterwards.
  static scripted::Result run(const std::function<void(const CreatedOnUse& log)>& reports) {
    return scripted::run([&] {
      platform::console::use_standard_output();
      CreatedOnUse log{run_file_name::log};
      // The report functions take no log argument and reach this one through the binding. Declared
      // after log, bound is destroyed before it, so the binding does not outlast the log.
      const BoundLog bound(log);
      reports(log);
      // A run in which nothing was reported has not opened the log, and there is then no file to
      // close.
      if (log.opened) platform::close(log.file);
    });
  }
};

TEST_F(Diagnostics, ReportsGoToTheConsoleAndAFreshLog) {
  write("ERRORS.TXT", "an old log line\r\n");
  // The log lives only inside run, so its state is copied out here for the check after the run.
  bool opened_during_run = false;
  const auto result = run([&](const CreatedOnUse& log) {
    report_no_ingredients("     Title: Apple Pie", 3);
    opened_during_run = log.opened;
    // The trailing blanks show where the two outputs differ: the console prints the title as
    // given, while the log drops the blanks at both ends before adding its own gap of two.
    report_long_quantity("     Title: Stew  ", 12);
    report_no_ingredients("     Title: ", 1);
  });
  EXPECT_TRUE(opened_during_run);
  EXPECT_EQ(result.standard_output, "     Title: Apple Pie\n"
                                    "Warning, No ingredients found. 3\n"
                                    "     Title: Stew  \n"
                                    "Quantity longer then seven columns. 12\n"
                                    "     Title: \n"
                                    "Warning, No ingredients found. 1\n");
  // The old line is gone but all three reports are there, so the file is made anew once per run
  // and not once per report.
  EXPECT_EQ(read("ERRORS.TXT"), "Title: Apple Pie  No ingredients found or bad layout. 3\r\n"
                                "Title: Stew  Quantity longer then seven columns. 12\r\n"
                                "Title:  No ingredients found or bad layout. 1\r\n");
}

TEST_F(Diagnostics, NoReportLeavesAnOldLogAlone) {
  write("ERRORS.TXT", "an old log line\r\n");
  const auto result = run([](const CreatedOnUse& log) {
    RecipeBuffer recipe = titled("     Title: Pie");
    // With the flag already set the report does nothing, so the log is not created and the old
    // file survives.
    recipe.truncation_reported = true;
    std::int16_t count = 91, length = 10;
    Str<80> line = "1 c flour";
    report_too_many_ingredients(recipe, 0, 91, count, length, line);
    EXPECT_FALSE(log.opened);
  });
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(read("ERRORS.TXT"), "an old log line\r\n");
}

TEST_F(Diagnostics, TruncationIsReportedOncePerRecipe) {
  // What a report left in the caller's variables, copied out of the run so that the three calls
  // can be compared afterwards.
  struct Seen {
    std::int16_t count, length;
    std::string line;
  };
  Seen first{}, second{}, directions{};
  const auto result = run([&](const CreatedOnUse&) {
    RecipeBuffer recipe = titled("     Title: Big Pie");
    std::int16_t count = 91, length = 9;
    Str<80> line = "1 c flour";
    // The 91st ingredient is one too many: count falls back to 90 and the marker replaces the
    // line, its 13 blanks and 16 characters giving the length 29.
    report_too_many_ingredients(recipe, 4, 91, count, length, line);
    first = {count, length, line.str()};

    // The first call overwrote these variables, so they get fresh values that would show any
    // further change.
    count = 91, length = 9, line = "2 c sugar";
    report_too_many_ingredients(recipe, 4, 92, count, length, line);
    second = {count, length, line.str()};

    // Both kinds of truncation share the one flag, so surplus directions after surplus ingredients
    // change nothing and count stays 201.
    count = 201, length = 4, line = "Stir";
    report_too_many_direction_lines(recipe, 4, 201, count, length, line);
    directions = {count, length, line.str()};
    EXPECT_TRUE(recipe.truncation_reported);
  });
  EXPECT_EQ(first.count, 90);
  EXPECT_EQ(first.length, 29);
  EXPECT_EQ(first.line, "             ***Truncating***");
  EXPECT_EQ(second.count, 91);
  EXPECT_EQ(second.length, 9);
  EXPECT_EQ(second.line, "2 c sugar");
  EXPECT_EQ(directions.count, 201);
  EXPECT_EQ(directions.line, "Stir");
  EXPECT_EQ(result.standard_output, "     Title: Big Pie\nToo many Ingredients, truncating\n");
  // The truncation reports take the recipe number counted from 0 and log it counted from 1, so 4
  // becomes 5; report_no_ingredients logs its number unchanged.
  EXPECT_EQ(read("ERRORS.TXT"), "Title: Big Pie Too many Ingredients Truncating 5\r\n");
}

TEST_F(Diagnostics, DirectionTruncationOfTheNextRecipe) {
  const auto result = run([](const CreatedOnUse&) {
    RecipeBuffer soup = titled("     Title: Soup");
    std::int16_t count = 201, length = 70;
    Str<80> line = "Bake";
    report_too_many_direction_lines(soup, 0, 201, count, length, line);
    EXPECT_EQ(count, 200);
    EXPECT_EQ(line, truncation_marker);
    EXPECT_EQ(length, 29);
    // The flag belongs to the buffer, so this recipe is reported although the one before it was
    // already truncated.
    RecipeBuffer salad = titled("     Title: Salad"); // the next recipe
    count = 91;
    report_too_many_ingredients(salad, 1, 91, count, length, line);
    EXPECT_EQ(count, 90);
  });
  EXPECT_EQ(result.standard_output, "     Title: Soup\n"
                                    "Too many lines for Directions, truncating\n"
                                    "     Title: Salad\n"
                                    "Too many Ingredients, truncating\n");
  EXPECT_EQ(read("ERRORS.TXT"), "Title: Soup Truncating directions 1\r\n"
                                "Title: Salad Too many Ingredients Truncating 2\r\n");
}

TEST_F(Diagnostics, ALogThatCannotBeCreatedLeavesTheConsoleLinesAndIsRetried) {
  fs::create_directory("ERRORS.TXT"); // refused as a file
  const auto result = run([](const CreatedOnUse& log) {
    report_no_ingredients("     Title: One", 1);
    EXPECT_FALSE(log.opened);
    // The failed attempt left opened false, so once the directory is out of the way the next
    // report tries to create the log again.
    fs::remove("ERRORS.TXT");
    report_long_quantity("     Title: Two", 2);
    EXPECT_TRUE(log.opened);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "     Title: One\n"
                                    "Warning, No ingredients found. 1\n"
                                    "     Title: Two\n"
                                    "Quantity longer then seven columns. 2\n");
  // The line for the first title is lost to the log; it is not kept back until the file can be
  // created.
  EXPECT_EQ(read("ERRORS.TXT"), "Title: Two  Quantity longer then seven columns. 2\r\n");
}

TEST_F(Diagnostics, AWriteProtectedLogIsNoError) {
  write("ERRORS.TXT", "kept\r\n");
  fs::permissions("ERRORS.TXT", fs::perms::owner_read | fs::perms::group_read);
  // Without write permission on the directory, the log cannot be replaced by a new file of the
  // same name either.
  fs::permissions(directory_, fs::perms::owner_read | fs::perms::owner_exec);
  // A privileged user passes the permission checks whatever the mode bits say, and the log would
  // then open after all.
  if (::access("ERRORS.TXT", W_OK) == 0) GTEST_SKIP() << "the user may write any file";
  const auto result = run([](const CreatedOnUse& log) {
    report_no_ingredients("     Title: One", 1);
    RecipeBuffer recipe = titled("     Title: One");
    std::int16_t count = 91, length = 5;
    Str<80> line = "3 egg";
    report_too_many_ingredients(recipe, 1, 91, count, length, line);
    EXPECT_FALSE(log.opened);
    // The truncation itself does not depend on the log.
    EXPECT_EQ(count, 90);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "     Title: One\n"
                                    "Warning, No ingredients found. 1\n"
                                    "     Title: One\n"
                                    "Too many Ingredients, truncating\n");
  EXPECT_EQ(read("ERRORS.TXT"), "kept\r\n");
}

// A log that cannot take its line (a file-size limit of a byte, as a full
// disk) ends the run with the write error, and an older log is kept.
TEST_F(Diagnostics, AFailedLogWriteIsFatal) {
  write("ERRORS.TXT", "kept\r\n");
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error instead.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old_limit;
  // Only the soft limit is lowered, since raising it again up to an unchanged hard limit needs no
  // privilege.
  limit.rlim_cur = 1;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const auto result = run([](const CreatedOnUse&) { report_no_ingredients("     Title: One", 1); });
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // Limit and handler belong to the whole process, so both are put back before the checks, whose
  // messages may go to a file themselves.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result.exit_code, 101) << scripted::describe(result);
  EXPECT_NE(result.error_report.find("Runtime error 101 at "), std::string::npos);
  EXPECT_EQ(read("ERRORS.TXT"), "kept\r\n");
}

} // namespace
} // namespace convert
