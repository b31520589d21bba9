// The larder program, run whole on the scripted machine in a temporary
// directory: the start screen, the picker loop, the console lines of the
// conversion run, the files written and the screen it leaves.
#include "shell/larder/larder.h"

#include "platform/dos.h"
#include "platform/scripted/harness.h"

#include "console_rows.h"
#include "temp_dir.h"
#include "worked_example.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using scripted::Script;

constexpr int inner_left = 3, inner_top = 3, inner_right = 76, inner_bottom = 23;
constexpr int inner_width = inner_right - inner_left + 1;
constexpr std::uint8_t frame_attribute = 0x41;   // blue on red
constexpr std::uint8_t inner_attribute = 0x02;   // green on black
constexpr std::uint8_t outside_attribute = 0x0F; // white on black
constexpr std::uint8_t hint_attribute = 0x0F;

const std::string select_hint =
    "Select Qbook file by pressing Enter or by inputting the file name.";
const std::string keys_hint = "Press F1 to see a list of the sorting keys and features.";
const std::string press_enter = "Press ENTER to continue. ";

const std::vector<std::string> measure_table = test_support::worked_measures();

// Four recipes, one for each destination: the worked example for the export
// file, one without ingredients, one with an over-wide quantity and one
// printed in two columns.
const std::vector<std::string> exported_recipe = test_support::worked_recipe();
const std::vector<std::string> text_only_recipe = {
    "-Begin Recipe Export-",      "Title: Plain Toast",
    "Keywords: Breakfast",        "Toast the bread until it is golden on both sides.",
    "Butter it while it is hot.", "-End Recipe Export-",
};
const std::vector<std::string> too_long_recipe = {
    "-Begin Recipe Export-",
    "Title: Chicken Soup",
    "Keywords: Soups, Chicken",
    "1 3-lb chicken, cut up",
    "1 1/2 - 2 1/2 qt water",
    "2 carrots, sliced",
    "",
    "Simmer the chicken in the water for 2 hours.",
    "-End Recipe Export-",
};
const std::string two_column_first = "2 c flour                    1 tbsp baking powder";
const std::vector<std::string> two_column_recipe = {
    "-Begin Recipe Export-",
    "Title: Buttermilk Biscuits",
    "Keywords: Breads",
    "Serves 8",
    two_column_first,
    "1 tsp salt                   1/2 tsp baking soda",
    "",
    "Cut the shortening into the flour and bake at 450.",
    "-End Recipe Export-",
};

// The worked example's record, as the first recipe of the run.
const std::vector<std::string> exported_record = test_support::worked_record(1);

std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

template <typename... Parts> std::vector<std::string> joined(const Parts&... parts) {
  std::vector<std::string> all;
  (all.insert(all.end(), parts.begin(), parts.end()), ...);
  return all;
}

using test_support::without_trailing_blanks;

// The rows that console lines take in the inner window.
std::vector<std::string> wrapped(const std::vector<std::string>& lines) {
  return test_support::wrapped(lines, inner_width);
}

// The inner window's rows from the top down to its last non-blank row.
std::vector<std::string> inner_rows(const scripted::Screen& screen) {
  std::vector<std::string> rows;
  for (int row = inner_top; row <= inner_bottom; ++row)
    rows.push_back(without_trailing_blanks(screen.text(row, inner_left, inner_width)));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// Every cell in the colours of the start screen, with the cells of the
// picker box and of the hint texts left to their own checks.
void expect_start_screen_colours(const scripted::Screen& screen) {
  auto in_box = [](int row, int column) {
    return row >= 4 && row <= 15 && column >= 25 && column <= 54;
  };
  auto in_hint = [](int row, int column) {
    return (row == 21 && column >= 7 && column < 7 + 66) ||
           (row == 22 && column >= 12 && column < 12 + 56);
  };
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (in_box(row, column) || in_hint(row, column)) continue;
      const bool outside = row == 25 || column >= 79;
      const bool inner =
          row >= inner_top && row <= inner_bottom && column >= inner_left && column <= inner_right;
      const std::uint8_t expected =
          outside ? outside_attribute : (inner ? inner_attribute : frame_attribute);
      ASSERT_EQ(screen.attribute(row, column), expected) << "row " << row << " column " << column;
      ASSERT_EQ(screen.character(row, column), ' ') << "row " << row << " column " << column;
    }
  }
}

void expect_cleared_full_screen(const scripted::Screen& screen) {
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(screen.row_text(row), std::string(80, ' ')) << "row " << row;
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(screen.attribute(row, column), outside_attribute)
          << "row " << row << " column " << column;
  }
}

class Larder : public test_support::InTempDir {
protected:
  void SetUp() override {
    InTempDir::SetUp();
    platform::Str<255> dos;
    ASSERT_EQ(platform::get_current_dir(0, dos), 0);
    dos_dir_ = dos.str() + "\\";
  }

  static void write(const std::string& name, const std::vector<std::string>& lines) {
    InTempDir::write(name, crlf(lines));
  }
  // The host files of the directory, sorted.
  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  static scripted::Result run(const Script& script, const platform::MachineConfig& config = {}) {
    return scripted::run([] { shell::run_larder(); }, script, config);
  }

  std::string found(const std::string& name) const { return "Found Input file " + dos_dir_ + name; }

  std::string dos_dir_;
};

TEST_F(Larder, StartScreenIsFramedWithHintsAndThePicker) {
  write("MEASURE.TXT", measure_table);
  const auto result = run(Script().esc());
  ASSERT_TRUE(result.script_ran_out);
  ASSERT_FALSE(result.snapshots.empty());
  const scripted::Screen& start = result.snapshots.front();

  expect_start_screen_colours(start);
  EXPECT_EQ(start.text(21, 7, 66), select_hint);
  EXPECT_EQ(start.text(22, 12, 56), keys_hint);
  for (int column = 7; column < 7 + 66; ++column)
    EXPECT_EQ(start.attribute(21, column), hint_attribute);
  for (int column = 12; column < 12 + 56; ++column)
    EXPECT_EQ(start.attribute(22, column), hint_attribute);

  // The picker's box: ten entry rows from row 4, centred, two columns of names.
  EXPECT_EQ(start.character(4, 25), 0xDA);
  EXPECT_EQ(start.character(4, 54), 0xBF);
  EXPECT_EQ(start.character(15, 25), 0xC0);
  EXPECT_EQ(start.character(15, 54), 0xD9);
  EXPECT_EQ(start.text(4, 26, 1 + static_cast<int>(dos_dir_.size()) + 3),
            "\xC4" + dos_dir_ + "*.*");
  EXPECT_EQ(without_trailing_blanks(start.text(5, 26, 28)), " ..            MEASURE.TXT");
}

TEST_F(Larder, HelpWindowSaysHowToLeave) {
  write("MEASURE.TXT", measure_table);
  const auto result = run(Script().ext(scripted::scan_f1).esc().esc());
  ASSERT_GE(result.snapshots.size(), 2u);
  const scripted::Screen& help = result.snapshots[1];
  // Between the zoom key and the directory keys, inside the usual frame.
  const std::vector<std::string> rows = {
      "\xB3   Alt-Z   toggle long/short box size                \xB3",
      "\xB3   Ctrl-C  leave larder                              \xB3",
      "\xB3   Alt-C   change to new drive/directory             \xB3",
      "\xB3   Alt-B   backup to parent directory                \xB3",
  };
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(help.text(13 + static_cast<int>(i), 25, 55), rows[i]) << help.dump();
  EXPECT_EQ(help.character(17, 25), 0xC0);
  EXPECT_EQ(help.character(17, 79), 0xD9);
  EXPECT_EQ(help.attribute(14, 29), help.attribute(15, 29)); // the keys' colour
  EXPECT_EQ(help.attribute(14, 37), help.attribute(15, 37)); // the texts' colour
}

TEST_F(Larder, EscInThePickerBringsItBackAndOnlyANameGoesOn) {
  write("MEASURE.TXT", measure_table);
  write("ALL.TXT", exported_recipe);
  // Right moves the bar to ALL.TXT; Esc cancels; the new picker starts on
  // "..", so Right and Enter are needed again to choose the file.
  const auto result = run(Script()
                              .ext(scripted::scan_right)
                              .esc()
                              .ext(scripted::scan_right)
                              .enter()
                              .line("out.mmf")
                              .enter());
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  ASSERT_GE(result.snapshots.size(), 4u);
  const auto& first = result.snapshots[0].cells;
  EXPECT_NE(result.snapshots[1].cells, first) << "the bar did not move";
  EXPECT_EQ(result.snapshots[2].cells, first) << "the picker did not start again after Esc";
  EXPECT_EQ(inner_rows(result.snapshots[4]), wrapped({found("ALL.TXT"), "Export File Name?"}));
  EXPECT_EQ(read("out.mmf"), crlf(exported_record));
}

TEST_F(Larder, RunWithEverySideFile) {
  write("MEASURE.TXT", measure_table);
  write("ALL.TXT", joined(exported_recipe, text_only_recipe, too_long_recipe, two_column_recipe));
  write("ERRORS.TXT", {"an old log"});
  const Script script = Script().ext(scripted::scan_right).enter().enter().line("out.mmf").enter();
  const auto result = run(script);
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  ASSERT_EQ(result.snapshots.size(), script.steps().size());

  // At the first prompt the hint lines are gone and the window is green on
  // black; an empty answer asks again on the next line.
  const scripted::Screen& asked = result.snapshots[3];
  EXPECT_EQ(inner_rows(asked),
            wrapped({found("ALL.TXT"), "Export File Name?", "Export File Name?"}));
  EXPECT_EQ(asked.text(5, inner_left, 18), "Export File Name? ");
  EXPECT_EQ(asked.cursor_row + 1, 5);
  EXPECT_EQ(asked.cursor_column + 1, inner_left + 18);
  EXPECT_TRUE(asked.cursor_visible);
  for (int row = inner_top; row <= inner_bottom; ++row)
    for (int column = inner_left; column <= inner_right; ++column)
      ASSERT_EQ(asked.attribute(row, column), inner_attribute) << row << "," << column;

  const std::vector<std::string> lines = {
      found("ALL.TXT"),
      "Export File Name?",
      "Export File Name? out.mmf",
      "Recipe processed 1",
      "Recipe processed 2",
      "     Title: Plain Toast",
      "Warning, No ingredients found. 2",
      "Recipe processed 3",
      "     Title: Chicken Soup",
      "Quantity longer then seven columns. 3",
      "Suspected Qbook double column format 4",
      "",
      "Finished",
      "Look at file ERRORS.TXT",
      "Created file TEXTONLY.TXT",
      "Created file TOOLONG.TXT",
      "Created double column recipe file QB2COL.TXT",
      press_enter,
  };
  EXPECT_EQ(inner_rows(result.snapshots.back()), wrapped(lines));

  EXPECT_EQ(read("out.mmf"), crlf(exported_record));
  EXPECT_EQ(read("TEXTONLY.TXT"), crlf(text_only_recipe));
  EXPECT_EQ(read("TOOLONG.TXT"), crlf(too_long_recipe));
  std::vector<std::string> two_column_file = two_column_recipe;
  two_column_file.front() = "-Begin Recipe Export- QBook Split starts at column " +
                            std::to_string(two_column_first.find("1 tbsp") + 1);
  EXPECT_EQ(read("QB2COL.TXT"), crlf(two_column_file));
  EXPECT_EQ(read("ERRORS.TXT"),
            crlf({"Title: Plain Toast  No ingredients found or bad layout. 2",
                  "Title: Chicken Soup  Quantity longer then seven columns. 3"}));

  expect_cleared_full_screen(result.final_screen);
  EXPECT_EQ(result.standard_error, "");
}

// A side file that cannot be created is named in the window with the number
// of recipes it could not take, before the wait for Enter.
TEST_F(Larder, NamesASideFileThatCouldNotBeCreated) {
  write("MEASURE.TXT", measure_table);
  write("TWO.TXT", joined(exported_recipe, text_only_recipe));
  fs::create_directory("TEXTONLY.TXT");
  const auto result = run(Script().text("TWO.TXT").enter().line("out.mmf").enter());
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(inner_rows(result.snapshots.back()),
            wrapped({found("TWO.TXT"), "Export File Name? out.mmf", "Recipe processed 1",
                     "Recipe processed 2", "     Title: Plain Toast",
                     "Warning, No ingredients found. 2", "", "Finished", "Look at file ERRORS.TXT",
                     "Could not create TEXTONLY.TXT: 1 recipe not kept.", press_enter}));
  EXPECT_EQ(read("out.mmf"), crlf(exported_record));
}

TEST_F(Larder, CleanRunLeavesAnOldLogAlone) {
  write("MEASURE.TXT", measure_table);
  write("PIE.TXT", exported_recipe);
  write("ERRORS.TXT", {"an old log"});
  const auto result = run(Script().text("PIE.TXT").enter().line("PIE.MMF").enter());
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(inner_rows(result.snapshots.back()),
            wrapped({found("PIE.TXT"), "Export File Name? PIE.MMF", "Recipe processed 1", "",
                     "Finished", press_enter}));
  EXPECT_EQ(read("PIE.MMF"), crlf(exported_record));
  EXPECT_EQ(read("QB2COL.TXT"), "");
  EXPECT_EQ(read("ERRORS.TXT"), crlf({"an old log"}));
  EXPECT_EQ(files(), (std::vector<std::string>{"ERRORS.TXT", "MEASURE.TXT", "PIE.MMF", "PIE.TXT",
                                               "QB2COL.TXT"}));
}

// Runs in which a file cannot be opened: nothing is converted, a line names
// the file, and the outputs that could be created are left empty.
struct NothingConverted {
  const char* what;
  bool measure_present;
  const char* typed_input;
  const char* export_name;
  const char* unopened; // the line naming the file ("{dir}" stands for the directory), or
                        // empty when the not-found line has said it already
};

class LarderNothingConverted : public Larder,
                               public ::testing::WithParamInterface<NothingConverted> {};

TEST_P(LarderNothingConverted, SaysWhichFileAndCreatesTheOutputsEmpty) {
  const NothingConverted& c = GetParam();
  if (c.measure_present) write("MEASURE.TXT", measure_table);
  write("PIE.TXT", exported_recipe);
  const std::string input = c.typed_input, export_name = c.export_name;
  const auto result = run(Script().text(input).enter().line(export_name).enter());
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  std::string unopened = c.unopened;
  if (const auto at = unopened.find("{dir}"); at != std::string::npos)
    unopened.replace(at, 5, dos_dir_);
  std::vector<std::string> lines = {fs::exists(input) ? found(input) : "Input file not Found ! ",
                                    "Export File Name? " + export_name};
  if (!unopened.empty()) lines.push_back(unopened);
  lines.push_back(press_enter);
  EXPECT_EQ(inner_rows(result.snapshots.back()), wrapped(lines));
  EXPECT_EQ(read("QB2COL.TXT"), "");
  if (export_name == "out.mmf") {
    EXPECT_EQ(read("out.mmf"), "");
  }
  EXPECT_FALSE(fs::exists("ERRORS.TXT"));
  expect_cleared_full_screen(result.final_screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LarderNothingConverted,
    ::testing::Values(
        NothingConverted{"MissingInput", true, "NOPE.TXT", "out.mmf", ""},
        NothingConverted{"NoMeasureTable", false, "PIE.TXT", "out.mmf", "Cannot open MEASURE.TXT"},
        NothingConverted{"ExportInMissingDirectory", true, "PIE.TXT", "NODIR\\out.mmf",
                         "Cannot create export file NODIR\\out.mmf"}),
    [](const auto& info) { return std::string(info.param.what); });

// Export names that would empty or interleave a file of the run are refused
// before anything is created, with a reason, and the prompt comes again. The
// reason and the advice are lines of their own, each within the window.
struct Refusal {
  const char* what;
  const char* typed;
  const char* reason;
};

class LarderRefusesExportName : public Larder, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LarderRefusesExportName, AsksAgainAndTouchesNothing) {
  const Refusal& c = GetParam();
  write("MEASURE.TXT", measure_table);
  write("PIE.TXT", exported_recipe);
  for (const char* side : {"TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"}) write(side, {"kept"});
  const std::string typed = c.typed;
  const Script script = Script().text("PIE.TXT").enter().line(typed).line("out.mmf").enter();
  const auto result = run(script);
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);

  // Before the second answer: the refusal, and the prompt again.
  const std::vector<std::string> asked = {found("PIE.TXT"), "Export File Name? " + typed, c.reason,
                                          "Choose another name."};
  const scripted::Screen& asked_again = result.snapshots[8 + typed.size() + 1];
  EXPECT_EQ(inner_rows(asked_again),
            wrapped(joined(asked, std::vector<std::string>{"Export File Name?"})));

  EXPECT_EQ(inner_rows(result.snapshots.back()),
            wrapped(joined(asked, std::vector<std::string>{"Export File Name? out.mmf",
                                                           "Recipe processed 1", "", "Finished",
                                                           press_enter})));
  EXPECT_EQ(read("out.mmf"), crlf(exported_record));
  EXPECT_EQ(read("PIE.TXT"), crlf(exported_recipe));
  EXPECT_EQ(read("MEASURE.TXT"), crlf(measure_table));
  for (const char* side : {"TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"})
    EXPECT_EQ(read(side), crlf({"kept"})) << side;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LarderRefusesExportName,
    ::testing::Values(
        Refusal{"Input", "pie.txt", "The export file cannot be the input file."},
        Refusal{"MeasureTable", "measure.txt",
                "The export file cannot be MEASURE.TXT, the measure table."},
        Refusal{"TwoColumnFile", "QB2COL.TXT",
                "The export file cannot be QB2COL.TXT, which the conversion writes."},
        Refusal{"TextOnlyFile", "textonly.txt",
                "The export file cannot be TEXTONLY.TXT, which the conversion writes."},
        Refusal{"TooLongFile", "TooLong.txt",
                "The export file cannot be TOOLONG.TXT, which the conversion writes."},
        Refusal{"Log", "ERRORS.TXT",
                "The export file cannot be ERRORS.TXT, which the conversion writes."}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Larder, RefusesASideFileAsInputBeforeCreatingAnything) {
  write("MEASURE.TXT", measure_table);
  write("TEXTONLY.TXT", text_only_recipe);
  const auto result = run(Script().text("TEXTONLY.TXT").enter().enter());
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(inner_rows(result.snapshots.back()),
            wrapped({found("TEXTONLY.TXT"),
                     "The input file is TEXTONLY.TXT, which the conversion would empty.",
                     "Rename it and start again.", press_enter}));
  EXPECT_EQ(read("TEXTONLY.TXT"), crlf(text_only_recipe));
  EXPECT_EQ(files(), (std::vector<std::string>{"MEASURE.TXT", "TEXTONLY.TXT"}));
  expect_cleared_full_screen(result.final_screen);
}

// Another run holds the directory's lock: the run says so, creates nothing,
// and waits for Enter.
TEST_F(Larder, RefusesToRunBesideAnotherConversion) {
  write("MEASURE.TXT", measure_table);
  write("PIE.TXT", exported_recipe);
  write("PIE.MMF", {"an earlier export"});
  const test_support::HeldDirectoryLock other_run;
  const auto result = run(Script().text("PIE.TXT").enter().line("PIE.MMF").enter());
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(inner_rows(result.snapshots.back()),
            wrapped({found("PIE.TXT"), "Export File Name? PIE.MMF",
                     "Another conversion is running in this directory.",
                     "Start again when it has ended.", press_enter}));
  EXPECT_EQ(read("PIE.MMF"), crlf({"an earlier export"}));
  EXPECT_EQ(files(), (std::vector<std::string>{"MEASURE.TXT", "PIE.MMF", "PIE.TXT"}));
}

// A run file that the run does not write (here a link, and two names of one
// file) is refused after the export name, which creates nothing, and larder
// waits for Enter.
TEST_F(Larder, RefusesRunFilesItWouldNotWrite) {
  struct Case {
    std::string link, target, refusal, advice;
  } cases[] = {
      {"ERRORS.TXT", "MINE.TXT",
       "ERRORS.TXT is a symbolic link; the run does not write through links.",
       "Remove it, or start in another directory."},
      {"TOOLONG.TXT", "MEASURE.TXT",
       "TOOLONG.TXT and MEASURE.TXT are one file, which the run would empty.",
       "Rename TOOLONG.TXT and start again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    for (const std::string& file : files()) fs::remove(file);
    write("MEASURE.TXT", measure_table);
    write("PIE.TXT", exported_recipe);
    write("MINE.TXT", {"mine"});
    fs::create_symlink(c.target, c.link);
    const auto before = files();
    const auto result = run(Script().text("PIE.TXT").enter().line("PIE.MMF").enter());
    ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
    EXPECT_EQ(
        inner_rows(result.snapshots.back()),
        wrapped({found("PIE.TXT"), "Export File Name? PIE.MMF", c.refusal, c.advice, press_enter}));
    EXPECT_EQ(files(), before);
    EXPECT_EQ(read("MINE.TXT"), crlf({"mine"}));
  }
}

// The directory's lock covers the conversion only: while larder waits for
// Enter after its report, another run can take it.
TEST_F(Larder, GivesTheLockBackBeforeItWaitsForEnter) {
  write("MEASURE.TXT", measure_table);
  write("PIE.TXT", exported_recipe);
  bool looked = false;
  const auto result = run(Script().text("PIE.TXT").enter().line("PIE.MMF").look([&] {
    looked = true;
    // The conversion is over (not yet to come): its export is complete.
    EXPECT_EQ(read("PIE.MMF"), crlf(exported_record));
    const test_support::HeldDirectoryLock other_run;
  }));
  ASSERT_TRUE(looked);
  ASSERT_TRUE(result.script_ran_out) << scripted::describe(result);
  EXPECT_EQ(inner_rows(result.final_screen).back(), wrapped({press_enter}).back());
}

// When the picker cannot run at all the program ends at once with a message,
// instead of calling it again without end.
TEST_F(Larder, EndsWhenThePickerHasNoMemory) {
  platform::MachineConfig small;
  small.heap_budget = 1000; // less than the screen copy
  const auto result = run(Script(), small);
  EXPECT_FALSE(result.script_ran_out);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.standard_error, "larder: not enough memory to open the file picker.\n");
  EXPECT_TRUE(files().empty());
}

// A name typed with '/' at its start is named from the root, as with '\\'.
TEST_F(Larder, ATypedNameFromTheRootWithSlashes) {
  write("MEASURE.TXT", measure_table);
  write("ALL.TXT", exported_recipe);
  const std::string typed = directory_.string() + "/all.txt";
  const auto result = run(Script().text(typed).enter().line("out.mmf").enter());
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  std::string shown = typed;
  for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(inner_rows(result.snapshots.back()).front(), "Found Input file " + shown);
  EXPECT_EQ(read("out.mmf"), crlf(exported_record));
}

// A current directory that is gone ends the program with the reason.
TEST_F(Larder, EndsWhenTheCurrentDirectoryCannotBeRead) {
  fs::create_directory("GONE");
  fs::current_path("GONE");
  fs::remove(directory_ / "GONE");
  const auto result = run(Script());
  fs::current_path(directory_);
  EXPECT_FALSE(result.script_ran_out);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.standard_error,
            "larder: the current directory cannot be read: No such file or directory.\n");
}

// A start directory where a file's DOS path could pass the picker's 80 characters
// is drive D:, where the picker, typed names and the run work; C: still
// lists the host's root, and Alt-B at D:\ stays there.
TEST_F(Larder, ADeepStartDirectoryIsDriveD) {
  fs::path deep;
  for (int i = 0; i < 8; ++i) deep /= "ABCDEFGH"; // 87 characters as a C: path
  fs::create_directories(deep);
  fs::current_path(deep);
  write("MEASURE.TXT", measure_table);
  write("ALL.TXT", exported_recipe);
  const auto result = run(Script()
                              .ext(scripted::scan_alt_b)
                              .text("C:\\")
                              .enter()
                              .text("D:")
                              .enter()
                              .text("all.txt")
                              .enter()
                              .line("out.mmf")
                              .enter());
  ASSERT_EQ(result.exit_code, 0) << scripted::describe(result);
  const auto title = [](const scripted::Screen& screen) {
    return without_trailing_blanks(screen.text(4, 26, 28));
  };
  const auto& shots = result.snapshots;
  ASSERT_GE(shots.size(), 10u);
  EXPECT_TRUE(title(shots[0]).starts_with("\xC4"
                                          "D:\\*.*\xC4"));
  EXPECT_EQ(without_trailing_blanks(shots[0].text(5, 26, 28)), " ALL.TXT       MEASURE.TXT");
  EXPECT_EQ(shots[1].cells, shots[0].cells) << "Alt-B left D:\\";
  // After "C:\" and Enter: the host's root.
  EXPECT_TRUE(title(shots[5]).starts_with("\xC4"
                                          "C:\\*.*"));
  std::string root_rows;
  for (int row = 5; row <= 14; ++row) root_rows += shots[5].text(row, 26, 28) + "|";
  EXPECT_NE(root_rows.find(" ETC "), std::string::npos) << root_rows;
  EXPECT_EQ(shots[8].cells, shots[0].cells) << "D: did not list the start directory again";

  EXPECT_EQ(inner_rows(shots.back()).front(), "Found Input file D:\\ALL.TXT");
  EXPECT_EQ(read("out.mmf"), crlf(exported_record));
  EXPECT_EQ(files(), (std::vector<std::string>{"ALL.TXT", "MEASURE.TXT", "QB2COL.TXT", "out.mmf"}));
  fs::current_path(directory_);
}

} // namespace
