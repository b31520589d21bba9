// greeter on a text screen of 24 rows (an 80 x 24 terminal): every page is the
// 25-row page without its always black last row.
#include "greeter/greeter.h"

#include "two_heights.h"

#include <gtest/gtest.h>

namespace {

TEST(GreeterOn24Rows, ShowsThePagesOfTheTallScreen) {
  // A mouse button held from the second line's read and let go while the tune
  // plays gives a snapshot of the information page.
  const scripted::Script script = scripted::Script().line("Ann").press().enter().release();
  const test_support::TwoHeights runs =
      test_support::run_on_24_and_25_rows([] { greeter::run_greeter(); }, script);
  for (const scripted::Result* run : {&runs.short_run, &runs.tall_run}) {
    ASSERT_EQ(run->exit_code, 0) << scripted::describe(*run);
    ASSERT_EQ(run->snapshots.size(), script.steps().size());
  }
  const scripted::Screen& info = runs.short_run.snapshots.back();
  ASSERT_NE(info.dump().find("Ten second delay before termination."), std::string::npos)
      << info.dump();
  for (std::size_t i = 0; i < script.steps().size(); ++i) {
    SCOPED_TRACE("before step " + std::to_string(i + 1));
    test_support::expect_same_top_rows(runs.short_run.snapshots[i], runs.tall_run.snapshots[i]);
  }
  test_support::expect_same_top_rows(runs.short_run.final_screen, runs.tall_run.final_screen);
  EXPECT_EQ(runs.short_run.tones.size(), runs.tall_run.tones.size());
}

} // namespace
