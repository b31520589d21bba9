#include "shell_batch_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace shell {
namespace {

namespace fs = std::filesystem;
using convert::testing::crlf;
using convert::testing::Lines;
using convert::testing::recipe;

class Batch : public testing::BatchRuns {
protected:
  // Empties the current directory, subdirectories included, so that one case's files cannot decide
  // the outcome of the next. Whatever a case needs, the measure table too, has to be written again
  // afterwards.
  static void clear() {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  }
  // Without this table a run ends at "Cannot open MEASURE.TXT", so every test that expects to get
  // further calls this first.
  static void write_measures() { write("MEASURE.TXT", crlf(convert::testing::kitchen_measures())); }
  // The host entries of the directory, sorted.
  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator("."))
      names.push_back(entry.path().string());
    // The iterator gives no fixed order, and two listings can be compared only when both are
    // sorted.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The usual input here. Converting it gives an export of eight lines and puts something in each of
// the three side files and the log.
const std::string every_destination = convert::testing::every_destination();

TEST_F(Batch, ConvertsAndNamesTheSideFilesInOrder) {
  write_measures();
  write("IN.TXT", every_destination);
  // The input was written as IN.TXT but is asked for in lower case: it is found whatever the case,
  // and the console repeats the name as typed.
  const auto result = batch({"in.txt", "out.mmf"});
  EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "Found Input file in.txt\n" +
                                        std::string(convert::testing::every_destination_console) +
                                        "\n"
                                        "Finished\n"
                                        "Look at file ERRORS.TXT\n"
                                        "Created file TEXTONLY.TXT\n"
                                        "Created file TOOLONG.TXT\n"
                                        "Created double column recipe file QB2COL.TXT\n");
  EXPECT_EQ(read_lines("out.mmf").size(), 8u);
  for (const char* file : {"QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"})
    EXPECT_FALSE(read(file).empty()) << file;
}

TEST_F(Batch, RefusesAWrongCommandLine) {
  // No name, one name, three names, an empty name and a name of 256 characters.
  const std::vector<std::vector<std::string>> command_lines = {
      {}, {"IN.TXT"}, {"IN.TXT", "OUT.MMF", "MORE"}, {"", "OUT.MMF"}, {std::string(256, 'A'), "X"}};
  for (const auto& arguments : command_lines) {
    const auto result = batch(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments.size();
    // Only the end is compared, because the line before it differs with what is wrong.
    EXPECT_TRUE(result.standard_error.ends_with("usage: larder-batch [OPTION]... INPUT EXPORT\n"))
        << result.standard_error;
    EXPECT_EQ(result.standard_output, "");
  }
  EXPECT_TRUE(fs::is_empty(".")) << "nothing is created";
}

// A run that converts nothing says why, and finds it before anything is
// created or emptied, so a script's export file and "QB2COL.TXT" from an
// earlier run are kept byte for byte.
TEST_F(Batch, NamesTheFileThatCouldNotBeOpened) {
  // measures tells whether MEASURE.TXT is there. The expected console text also shows the order of
  // the checks: a missing input is reported before "Found Input file", the other failures after
  // it.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool measures;
    std::string console;
  } cases[] = {
      {"input missing", {"NOPE.TXT", "OUT.MMF"}, true, "Input file not Found ! \n"},
      {"measure table missing",
       {"IN.TXT", "OUT.MMF"},
       false,
       "Found Input file IN.TXT\nCannot open MEASURE.TXT\n"},
      {"export not creatable",
       {"IN.TXT", "NODIR\\OUT.MMF"},
       true,
       "Found Input file IN.TXT\nCannot create export file NODIR\\OUT.MMF\n"},
      {"export a directory",
       {"IN.TXT", "SUB"},
       true,
       "Found Input file IN.TXT\nCannot create export file SUB\n"},
  };
  // These stand for the results of an earlier run and must survive each of the failures below.
  const std::string earlier_export = "an earlier run's export\r\n", earlier_two_column = "twin\r\n";
  for (const Case& c : cases) {
    clear();
    write("IN.TXT", every_destination);
    write("OUT.MMF", earlier_export);
    write("QB2COL.TXT", earlier_two_column);
    // Made in every case, though only the last one names it as the export; a directory cannot be
    // opened as a file.
    fs::create_directory("SUB");
    if (c.measures) write_measures();
    const auto result = batch(c.arguments);
    EXPECT_EQ(result.exit_code, 1) << c.what;
    EXPECT_EQ(result.standard_output, c.console) << c.what;
    EXPECT_EQ(read("OUT.MMF"), earlier_export) << c.what;
    EXPECT_EQ(read("QB2COL.TXT"), earlier_two_column) << c.what;
    for (const char* side_file : {"TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"})
      EXPECT_FALSE(fs::exists(side_file)) << c.what << side_file;
  }

  // Here QB2COL.TXT itself is in the way, as a directory. The failure must neither empty an export
  // that exists nor leave a new one behind, hence the two names.
  clear();
  write("IN.TXT", every_destination);
  write("OUT.MMF", earlier_export);
  write_measures();
  fs::create_directory("QB2COL.TXT");
  for (const char* export_name : {"OUT.MMF", "NEW.MMF"}) {
    const auto result = batch({"IN.TXT", export_name});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.standard_output, "Found Input file IN.TXT\nCannot create QB2COL.TXT\n");
  }
  EXPECT_FALSE(fs::exists("NEW.MMF"));
  EXPECT_EQ(read("OUT.MMF"), earlier_export);
}

// Names that would empty or interleave one of the run's own files are refused
// before anything is created or emptied.
TEST_F(Batch, RefusesNamesThatWouldDestroyAFile) {
  const std::string export_refused = "The export file cannot be ";
  // refusal is the end of the sentence begun by export_refused. The names are typed in mixed case
  // and with a path, since the refusal must depend on the file meant and not on the spelling.
  struct Case {
    const char* what;
    Lines existing; // besides IN.TXT and MEASURE.TXT
    std::string input, output, refusal;
  } cases[] = {
      {"export is the input", {}, "IN.TXT", "in.txt", "the input file."},
      {"export is the input by a path", {}, "IN.TXT", ".\\IN.TXT", "the input file."},
      {"export is a hard link to the input", {}, "IN.TXT", "LINK.TXT", "the input file."},
      {"export is the measure table",
       {},
       "IN.TXT",
       "measure.txt",
       "MEASURE.TXT, the measure table."},
      {"export is a side file not there yet",
       {},
       "IN.TXT",
       "qb2col.txt",
       "QB2COL.TXT, which the conversion writes."},
      {"export is an existing side file",
       {"QB2COL.TXT"},
       "IN.TXT",
       "QB2COL.TXT",
       "QB2COL.TXT, which the conversion writes."},
      {"export is an old log",
       {"ERRORS.TXT"},
       "IN.TXT",
       "errors.txt",
       "ERRORS.TXT, which the conversion writes."},
      {"export is the text-only file",
       {},
       "IN.TXT",
       "TextOnly.Txt",
       "TEXTONLY.TXT, which the conversion writes."},
      {"export is the too-long file",
       {},
       "IN.TXT",
       "toolong.txt",
       "TOOLONG.TXT, which the conversion writes."},
  };
  for (const Case& c : cases) {
    clear();
    write("IN.TXT", every_destination);
    write_measures();
    // The link has a name of its own but is the same file as IN.TXT, so comparing names alone
    // would let it pass and the export would overwrite the input. It is made in every case, before
    // the entries are counted.
    fs::create_hard_link("IN.TXT", "LINK.TXT");
    for (const std::string& file : c.existing) write(file, "kept\r\n");
    // The count shows that no entry was added or removed. It says nothing about contents, so the
    // input and the existing files are read back as well.
    const auto before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
    const auto result = batch({c.input, c.output});
    EXPECT_EQ(result.exit_code, 1) << c.what;
    EXPECT_EQ(result.standard_output, "Found Input file " + c.input + "\n" + export_refused +
                                          c.refusal + "\nChoose another name.\n")
        << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), before)
        << c.what;
    EXPECT_EQ(read("IN.TXT"), every_destination) << c.what;
    for (const std::string& file : c.existing) EXPECT_EQ(read(file), "kept\r\n") << c.what;
  }
}

// Names are compared where they lead, links followed: a link to a run file
// that is not there yet would write both into one file.
TEST_F(Batch, RefusesAnExportThatLeadsToARunFileThroughALink) {
  // In the first four cases the export name is a link that ends at a run file; in the last one the
  // run file is a link that ends at the export. Either way both would be written into one file.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links; // name, target
    std::string refused;
  } cases[] = {
      {"dangling link to the log", {{"out.mmf", "ERRORS.TXT"}}, "ERRORS.TXT"},
      {"dangling link in other case", {{"out.mmf", "qb2col.txt"}}, "QB2COL.TXT"},
      {"chain of links", {{"out.mmf", "hop.lnk"}, {"hop.lnk", "TEXTONLY.TXT"}}, "TEXTONLY.TXT"},
      {"absolute link",
       {{"out.mmf", (fs::current_path() / "TOOLONG.TXT").string()}},
       "TOOLONG.TXT"},
      {"side file that links to the export", {{"ERRORS.TXT", "out.mmf"}}, "ERRORS.TXT"},
  };
  for (const Case& c : cases) {
    clear();
    write("IN.TXT", every_destination);
    write_measures();
    // create_symlink takes the target first and the link second, the reverse of the pairs in the
    // table. The targets need not exist.
    for (const auto& [name, target] : c.links) fs::create_symlink(target, name);
    const auto result = batch({"IN.TXT", "out.mmf"});
    EXPECT_EQ(result.exit_code, 1) << c.what;
    EXPECT_EQ(result.standard_output, "Found Input file IN.TXT\nThe export file cannot be " +
                                          c.refused +
                                          ", which the conversion writes.\nChoose another name.\n")
        << c.what;
    // exists follows links, so it is false as long as the link dangles. Had the run created the
    // target, the link would lead to a file and this would be true.
    for (const auto& [name, target] : c.links)
      EXPECT_FALSE(fs::exists(fs::path(name)))
          << c.what << ": nothing was written through " << name;
  }
}

// Two of the run's fixed files that are one file, through a symbolic or a
// hard link, are refused before anything is created or emptied, and the
// line names both.
TEST_F(Batch, RefusesRunFilesThatAreOneFile) {
  const std::vector<std::string> created = {"QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT",
                                            "ERRORS.TXT"};
  for (std::size_t i = 0; i < created.size(); ++i) {
    std::vector<std::string> others(created.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    created.end());
    others.push_back("MEASURE.TXT");
    for (const std::string& other : others) {
      for (const bool hard : {false, true}) {
        const std::string& linked = created[i];
        SCOPED_TRACE(linked + (hard ? " = " : " -> ") + other);
        clear();
        write("IN.TXT", every_destination);
        write_measures();
        if (other != "MEASURE.TXT") write(other, "kept\r\n");
        const std::string kept = read(other);
        if (hard)
          fs::create_hard_link(other, linked);
        else
          fs::create_symlink(other, linked);
        const auto before = files();
        const auto result = batch({"IN.TXT", "OUT.MMF"});
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.standard_output,
                  "Found Input file IN.TXT\n" + linked + " and " + other +
                      (other == "MEASURE.TXT" ? " are one file, which the run would empty.\n"
                                              : " are one file: the run would mix them.\n") +
                      "Rename " + linked + " and start again.\n");
        EXPECT_EQ(files(), before);
        EXPECT_EQ(read(other), kept);
      }
    }
  }
}

// The run's own files are written through no link, and only when they are
// regular files: a link, even the user's own and even one to a file not
// there yet, and a named pipe are refused before anything is created, and
// nothing is written through them.
TEST_F(Batch, RefusesRunFilesThatAreLinksOrNotRegular) {
  const std::string link = " is a symbolic link; the run does not write through links.\n";
  const std::string pipe = " is not a regular file; the run writes only regular files.\n";
  struct Case {
    std::string name, target; // a link to target, or a named pipe where target is empty
    std::string reason;
  } cases[] = {
      {"QB2COL.TXT", "KEEP.TXT", link},   {"ERRORS.TXT", "NEW.TXT", link},
      {"TOOLONG.TXT", "/dev/null", link}, {"TEXTONLY.TXT", "", pipe},
      {"ERRORS.TXT", "", pipe},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.target);
    clear();
    write("IN.TXT", every_destination);
    write_measures();
    write("KEEP.TXT", "kept\r\n");
    if (c.target.empty())
      ASSERT_EQ(::mkfifo(c.name.c_str(), 0600), 0);
    else
      fs::create_symlink(c.target, c.name);
    const auto before = files();
    const auto result = batch({"IN.TXT", "OUT.MMF"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.standard_output, "Found Input file IN.TXT\n" + c.name + c.reason +
                                          "Remove it, or start in another directory.\n");
    EXPECT_EQ(files(), before);
    EXPECT_EQ(read("KEEP.TXT"), "kept\r\n");
  }
}

// A replaced file keeps its mode, and its owner where the run may give it
// (the superuser may); one with a second hard link is written in place, so
// that both names hold the new records; a link to the export of the user's
// own is followed, and the file it leads to is replaced.
TEST_F(Batch, AReplacedFileKeepsItsModeOwnerAndLinks) {
  write_measures();
  write("IN.TXT", every_destination);
  const uid_t owner = ::geteuid() == 0 ? 65534 : ::geteuid();
  for (const char* name : {"OUT.MMF", "QB2COL.TXT", "TWIN.MMF", "TARGET.MMF"}) {
    write(name, "earlier\r\n");
    ASSERT_EQ(::chown(name, owner, static_cast<gid_t>(-1)), 0);
  }
  ASSERT_EQ(::chmod("OUT.MMF", 0640), 0);
  ASSERT_EQ(::chmod("QB2COL.TXT", 0604), 0);
  fs::create_hard_link("TWIN.MMF", "TWIN2.MMF");
  fs::create_symlink("TARGET.MMF", "LINK.MMF");
  for (const char* export_name : {"OUT.MMF", "TWIN.MMF", "LINK.MMF"}) {
    const auto result = batch({"IN.TXT", export_name});
    EXPECT_EQ(result.exit_code, 0) << export_name << scripted::describe(result);
  }
  struct stat st {};
  ASSERT_EQ(::stat("OUT.MMF", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, owner);
  ASSERT_EQ(::stat("QB2COL.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(st.st_uid, owner);
  EXPECT_EQ(read_lines("OUT.MMF").size(), 8u);
  EXPECT_EQ(read("TWIN2.MMF"), read("OUT.MMF"));
  EXPECT_EQ(fs::hard_link_count("TWIN.MMF"), 2u);
  EXPECT_TRUE(fs::is_symlink("LINK.MMF"));
  EXPECT_EQ(read("TARGET.MMF"), read("OUT.MMF"));
}

// A second run in a directory is refused before it creates or empties
// anything; the lock goes with the run that held it.
TEST_F(Batch, RefusesToRunBesideAnotherConversion) {
  write_measures();
  write("IN.TXT", every_destination);
  write("OUT.MMF", "an earlier export\r\n");
  {
    // Holds the directory's lock until the end of this block, as a conversion under way would. The
    // run after the block must then succeed, which shows that nothing of the lock is left.
    const test_support::HeldDirectoryLock other_run;
    const auto result = batch({"IN.TXT", "OUT.MMF"});
    EXPECT_EQ(result.exit_code, 1) << scripted::describe(result);
    EXPECT_EQ(result.standard_output, "Found Input file IN.TXT\n"
                                      "Another conversion is running in this directory.\n"
                                      "Start again when it has ended.\n");
    EXPECT_EQ(read("OUT.MMF"), "an earlier export\r\n");
    EXPECT_FALSE(fs::exists("QB2COL.TXT"));
  }
  const auto result = batch({"IN.TXT", "OUT.MMF"});
  EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(read_lines("OUT.MMF").size(), 8u);
}

// Each file that the run would empty is used as the input in turn. The recipes in it must still be
// there afterwards, and no export may have been created.
TEST_F(Batch, RefusesAnInputThatTheRunWouldEmpty) {
  for (const char* side : {"QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"}) {
    clear();
    write_measures();
    write(side, every_destination);
    std::string typed = side;
    // The name is typed in lower case to show that case does not matter. tolower is undefined for
    // negative values other than EOF, hence the cast to unsigned char.
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto result = batch({typed, "OUT.MMF"});
    EXPECT_EQ(result.exit_code, 1) << side;
    EXPECT_EQ(result.standard_output, "Found Input file " + typed + "\nThe input file is " + side +
                                          ", which the conversion would empty.\n"
                                          "Rename it and start again.\n");
    EXPECT_EQ(read(side), every_destination) << side;
    EXPECT_FALSE(fs::exists("OUT.MMF")) << side;
  }
  // A side-file name that names no file is just an input not found.
  fs::remove("ERRORS.TXT");
  // The missing file is noticed before the side-file rule is applied, so no advice to rename it
  // appears.
  const auto result = batch({"ERRORS.TXT", "OUT.MMF"});
  EXPECT_EQ(result.standard_output, "Input file not Found ! \n");
}

// A side file or the log that cannot be created is named once at the end,
// with the number of recipes it could not take, and the exit status says
// that not everything was kept. The file is tried again for each recipe.
TEST_F(Batch, SideFilesThatCannotBeCreatedAreNamedWithTheRecipesLost) {
  // One and Two have no ingredients and belong in TEXTONLY.TXT, Wide has too long a quantity and
  // belongs in TOOLONG.TXT, and Bread converts. All but Bread are logged, which gives the numbers
  // in the reports: 3 not logged, 2 and 1 not kept.
  const std::string two_without_ingredients =
      crlf(recipe({"Only words."}, "One")) + crlf(recipe({"2 c flour"}, "Bread")) +
      crlf(recipe({"More words."}, "Two")) + crlf(recipe({"1 1/2 - 2 1/2 c broth"}, "Wide"));
  // These lines are the same in all three cases: a file that cannot be created is not mentioned
  // until after "Finished".
  const std::string console_lines = "Found Input file IN.TXT\n"
                                    "Recipe processed 1\n     Title: One\n"
                                    "Warning, No ingredients found. 1\n"
                                    "Recipe processed 2\n"
                                    "Recipe processed 3\n     Title: Two\n"
                                    "Warning, No ingredients found. 3\n"
                                    "Recipe processed 4\n     Title: Wide\n"
                                    "Quantity longer then seven columns. 4\n"
                                    "\nFinished\n";
  struct Case {
    const char* in_the_way; // a directory of that name
    std::string report;
  } cases[] = {
      {"ERRORS.TXT", "Could not create ERRORS.TXT: 3 recipes not logged.\n"
                     "Created file TEXTONLY.TXT\nCreated file TOOLONG.TXT\n"},
      {"TEXTONLY.TXT", "Look at file ERRORS.TXT\n"
                       "Could not create TEXTONLY.TXT: 2 recipes not kept.\n"
                       "Created file TOOLONG.TXT\n"},
      {"TOOLONG.TXT", "Look at file ERRORS.TXT\nCreated file TEXTONLY.TXT\n"
                      "Could not create TOOLONG.TXT: 1 recipe not kept.\n"},
  };
  for (const Case& c : cases) {
    clear();
    write_measures();
    write("IN.TXT", two_without_ingredients);
    fs::create_directory(c.in_the_way);
    const auto result = batch({"IN.TXT", "OUT.MMF"});
    EXPECT_EQ(result.exit_code, 3) << c.in_the_way << scripted::describe(result);
    EXPECT_EQ(result.standard_output, console_lines + c.report) << c.in_the_way;
    // The export is complete even though a side file or the log is missing.
    EXPECT_EQ(read_lines("OUT.MMF").size(), 8u) << c.in_the_way;
  }
}

// The command line and standard output are host text (UTF-8); the names and
// the recipes' text are code page 437 inside.
TEST_F(Batch, ReadsItsNamesAndWritesItsLinesAsHostText) {
  write_measures();
  // The title is in code page 437: 8Ah is è, 96h is û and 82h is é. The literal has to be broken
  // after \x82, or the "e" that follows would be read as another digit of the escape.
  write("Soupé.txt", crlf(recipe({"Only words."}, "Cr\x8A"
                                                  "me br\x96l\x82"
                                                  "e")));
  const auto result = batch({"Soupé.txt", "café.mmf"});
  EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(result.standard_output, "Found Input file Soupé.txt\nRecipe processed 1\n"
                                    "     Title: Crème brûlée\nWarning, No ingredients found. 1\n"
                                    "\nFinished\nLook at file ERRORS.TXT\n"
                                    "Created file TEXTONLY.TXT\n");
  // The export's name is turned back into UTF-8 for the host's file system.
  EXPECT_TRUE(fs::exists("café.mmf"));
}

// A name code page 437 cannot spell would reach the run as another name
// ('_' for each missing character): it is refused with the reason and, for
// a file that is there, the 8.3 name to give instead, which converts.
TEST_F(Batch, RefusesANameCodePage437CannotSpell) {
  write_measures();
  write("日本料理.txt", every_destination);
  fs::create_directory("日本");
  write("日本/SOUPS.TXT", every_destination);
  write("bad\xFF.txt", every_destination);
  // Taken once, after everything is set up; since each case below is refused, the same listing
  // must hold after all of them.
  const auto before = files();
  const std::string cannot = ": code page 437 cannot spell this name; ";
  struct Case {
    std::vector<std::string> arguments;
    std::string why;
  } cases[] = {
      {{"日本料理.txt", "out.mmf"},
       "日本料理.txt" + cannot + "give its 8.3 name, ____~1.TXT, instead"},
      {{"日本/SOUPS.TXT", "out.mmf"},
       "日本/SOUPS.TXT" + cannot + "give its 8.3 name, __~1/SOUPS.TXT, instead"},
      // A byte that is not UTF-8 shows as its glyph (FFh: U+00A0).
      {{"./bad\xFF.txt", "out.mmf"},
       "./bad\u00A0.txt" + cannot + "give its 8.3 name, ./BAD_~1.TXT, instead"},
      {{"MEASURE.TXT", "日本料理.mmf"}, "日本料理.mmf" + cannot + "give one it can spell"},
      {{"missing 日本.txt", "out.mmf"}, "missing 日本.txt" + cannot + "give one it can spell"},
  };
  for (const Case& c : cases) {
    const auto result = batch(c.arguments);
    EXPECT_EQ(result.exit_code, 2) << c.why;
    EXPECT_EQ(result.standard_error,
              "larder-batch: " + c.why + "\nusage: larder-batch [OPTION]... INPUT EXPORT\n");
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(files(), before) << "nothing is created: " << c.why;
  }
  // The name offered by the first refusal must really lead to 日本料理.txt; the eight lines are those
  // of every_destination.
  const auto result = batch({"____~1.TXT", "out.mmf"});
  EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_EQ(read_lines("out.mmf").size(), 8u);
}

// A title can hold escape sequences: the console lines show them as glyphs,
// so none reaches the terminal; the side files keep the bytes as read.
TEST_F(Batch, NoByteOfARecipeReachesTheTerminalAsAControl) {
  // Holds sequences that would set a window title, clear the screen and change the colour, then
  // 7Fh and the single-byte form of ESC [, 9Bh. The literal is broken before "1m" because the 1
  // would otherwise count as a hex digit.
  const std::string hostile = "Tea\x1b]0;pwned\x07\x1b[2J\x1b[31m\x7f\x9b"
                              "1m";
  write_measures();
  // The first recipe has no ingredients and the second too long a quantity, so the title is
  // printed on the way to both warnings.
  write("IN.TXT",
        crlf(recipe({"Only words."}, hostile)) + crlf(recipe({"1 1/2 - 2 1/2 c broth"}, hostile)));
  const auto result = batch({"IN.TXT", "OUT.MMF"});
  EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
  // Each control byte appears as its code page 437 glyph: 1Bh as ←, 07h as •, 7Fh as ⌂ and 9Bh as
  // ¢.
  const std::string shown = "     Title: Tea←]0;pwned•←[2J←[31m⌂¢1m\n";
  EXPECT_EQ(result.standard_output, "Found Input file IN.TXT\nRecipe processed 1\n" + shown +
                                        "Warning, No ingredients found. 1\n"
                                        "Recipe processed 2\n" +
                                        shown +
                                        "Quantity longer then seven columns. 2\n"
                                        "\nFinished\nLook at file ERRORS.TXT\n"
                                        "Created file TEXTONLY.TXT\nCreated file TOOLONG.TXT\n");
  // A second check that does not depend on the exact text. Bytes from 80h up pass because the
  // glyphs are written in UTF-8; of the control codes only the newline may occur.
  for (const char byte : result.standard_output) {
    const auto code = static_cast<unsigned char>(byte);
    EXPECT_TRUE((code >= 0x20 && code != 0x7F) || code == '\n') << static_cast<int>(code);
  }
  EXPECT_NE(read("TEXTONLY.TXT").find(hostile), std::string::npos);
}

TEST_F(Batch, AWriteErrorEndsWithTheRunTimeErrorReport) {
  write_measures();
  write("IN.TXT", every_destination);
  // This device can be opened but refuses every write, so the run gets past its checks and fails
  // while writing. The exit code is the number of the run-time error.
  const auto result = batch({"IN.TXT", "/dev/full"});
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_TRUE(result.error_report.starts_with("Runtime error 101 at shell/run/"))
      << result.error_report;
  EXPECT_TRUE(result.error_report.ends_with(".")) << result.error_report;
}

// The shipped examples send recipes to every destination.
TEST_F(Batch, TheExamplesReachEveryDestination) {
  // Copied into the current directory because the run looks for MEASURE.TXT there and writes its
  // side files there.
  for (const char* file : {"MEASURE.TXT", "BAKING.TXT", "SUPPERS.TXT"})
    fs::copy_file(fs::path(LARDER_EXAMPLES_DIR) / file, file);

  auto result = batch({"BAKING.TXT", "BAKING.MMF"});
  EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
  EXPECT_NE(read("BAKING.MMF"), "");
  // QB2COL.TXT is checked before the second run, which uses the same directory and starts its side
  // files anew.
  EXPECT_NE(read("QB2COL.TXT"), "");

  result = batch({"SUPPERS.TXT", "SUPPERS.MMF"});
  EXPECT_EQ(result.exit_code, 0) << scripted::describe(result);
  // Between them the two examples cover all the outputs: the first run the export and the double
  // column file, this one the export, the other side files and the log.
  for (const char* file : {"SUPPERS.MMF", "TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"})
    EXPECT_NE(read(file), "") << file;
}

} // namespace
} // namespace shell
