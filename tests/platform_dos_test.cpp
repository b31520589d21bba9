// DOS services against real temporary directories: directory search with
// attributes, masks and 8.3 aliases, the current directory, path resolution
// and the heap.
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/text_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <set>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace platform;

// Fixture whose tests run against a fresh virtual machine and a directory of their own. The
// helpers create files and list them through the DOS search calls relative to the process's
// working directory, so they follow a test that moves elsewhere.
class DosTest : public test_support::InTempDir {
protected:
  void SetUp() override {
    // Drive D: is machine state that would outlive a test; without this reset a substitution made
    // in one test would change default paths in the next.
    reset_machine();
    InTempDir::SetUp();
    // Taken after the base SetUp, when the working directory is already the temporary one.
    // Expected host paths are built from it, and tests that move away use it to come back.
    dir_ = std::filesystem::current_path().string();
  }

  // Creates the file or empties an existing one. Binary mode keeps the bytes as given, so the
  // content's length is the size a search reports.
  static void make_file(const std::string& name, const std::string& content = "") {
    std::ofstream(name, std::ios::binary) << content;
  }

  using Listing = std::vector<std::pair<std::string, std::uint8_t>>;

  // Runs a whole search and keeps name and attribute in the order found. A failed find_first gives
  // an empty listing, and its code goes to error when the caller passes one.
  static Listing list(std::string_view path, std::uint8_t attributes, int* error = nullptr) {
    Listing found;
    SearchRec rec;
    int result = find_first(path, attributes, rec);
    // Stored before the loop, because result is overwritten by each find_next and always ends as a
    // non-zero code.
    if (error) *error = result;
    while (result == 0) {
      found.emplace_back(rec.name.str(), rec.attr);
      result = find_next(rec);
    }
    // Asking again after the end must keep giving the same answer, also when find_first itself
    // failed and no search ever started.
    EXPECT_EQ(find_next(rec), dos_no_more_files);
    return found;
  }

  static std::vector<std::string> names(const Listing& listing) {
    std::vector<std::string> out;
    for (const auto& entry : listing) out.push_back(entry.first);
    return out;
  }

  // Absolute host path of the test directory, without a final slash, so expected paths are
  // appended as "/name".
  std::string dir_;
};

// Each file contains its own host name, so the line read back through an alias shows which file
// was really opened, even where two names differ only in case.
TEST_F(DosTest, AliasesOfLongAndClashingNamesOpenTheRightFile) {
  // A name that fits 8.3 is only put in capitals. Otherwise the base loses spaces and extra dots,
  // is cut to six characters and gets a number: "my.long.file.txt" splits at its last dot into
  // MYLONGFILE and TXT, giving MYLONG~1.TXT. A cut extension also forces a number (ALAIN~1.KNA),
  // as does a device name (PRN~1.TXT). "AB" keeps its name, so "ab" must take AB~1.
  const std::pair<const char*, const char*> cases[] = {
      {"readme.txt", "README.TXT"},
      {"thisisatest", "THISIS~1"},
      {"The quick brown.fox", "THEQUI~1.FOX"},
      {"my.long.file.txt", "MYLONG~1.TXT"},
      {"alain.knaff", "ALAIN~1.KNA"},
      {"hot+cold", "HOT_CO~1"},
      {".abc", "ABC~1"},
      {"prn.txt", "PRN~1.TXT"},
      {"Recipe Book.dat", "RECIPE~1.DAT"},
      {"Recipe Box.dat", "RECIPE~2.DAT"},
      {"AB", "AB"},
      {"ab", "AB~1"},
      {"caf\xC3\xA9.txt", "CAF\x90.TXT"}, // é has its capital in code page 437
      {"\xE2\x82\xAC.txt", "_~1.TXT"},    // the euro sign has no code page 437 form
      {"\xCE\xB1\xCF\x80", "\xE0\xE3"},   // Greek alpha and pi are in the code page
      {"bad\xFF", "BAD_~1"},              // not UTF-8
  };
  for (const auto& [host, alias] : cases) make_file(host, host);
  // attr_any is needed here because ".abc" counts as hidden and a plain search would leave it out.
  const Listing listing = list("*.*", attr_any);
  for (const auto& [host, alias] : cases) {
    SCOPED_TRACE(host);
    EXPECT_NE(std::find_if(listing.begin(), listing.end(),
                           [&](const auto& e) { return e.first == alias; }),
              listing.end());
    TextFile file;
    ASSERT_EQ(open_read(file, alias), 0);
    Str<80> line;
    read_line(file, line);
    EXPECT_EQ(line.str(), host);
    close(file);
  }
  EXPECT_EQ(list("*.*", attr_any), listing); // the same names every time
  TextFile lower;
  // Aliases are matched without regard to case, the numbered ones included.
  EXPECT_EQ(open_read(lower, "recipe~2.dat"), 0);
}

// The temporary file of a file being written is no entry: it neither shows
// nor takes an alias from another name (this one would take LONGNA~1.LAR).
TEST_F(DosTest, TheTemporaryFileOfAFileBeingWrittenIsNotListed) {
  make_file("longname.larder");
  make_file(".longname1.txt.larder-tmp");
  // Both names would shorten to LONGNA and LAR. The one with the leading dot sorts first and would
  // take number 1, so the remaining file getting ~1 shows that the temporary one is skipped before
  // numbers are given out, not merely hidden from the result.
  EXPECT_EQ(names(list("*.*", attr_any)), (std::vector<std::string>{".", "..", "LONGNA~1.LAR"}));
}

// Many names that share a beginning: each takes the next free number, the
// base shortened as the number grows, and a name that already is an alias
// (or the alias of another base with the same first six characters) is
// passed over.
TEST_F(DosTest, AliasesOfManyNamesThatShareABeginning) {
  // Starting at 1000 gives every number four digits, so the order by name is also the order by
  // number and the aliases can be predicted.
  for (int i = 0; i < 120; ++i) make_file("recipe file " + std::to_string(1000 + i) + ".txt", "");
  make_file("RECIPE~3.TXT", ""); // an 8.3 name of its own
  // A dash sorts after a space, so these two follow the 120 files. They shorten to the same RECIPE
  // and TXT and must continue that numbering.
  for (int i = 0; i < 2; ++i) make_file("recipe--" + std::to_string(i) + ".txt", "");
  // With another extension the whole alias differs, so counting starts again at RECIPE~1.DAT.
  make_file("recipe box.dat", "");
  const std::vector<std::string> found = names(list("*.*", attr_any));
  const std::set<std::string> listed(found.begin(), found.end());
  EXPECT_EQ(listed.size(), found.size()) << "every name once";
  // In host name order ("RECIPE~3.TXT" has its own name): the 120 files take
  // ~1, ~2 and ~4 to ~121, the two dashed names ~122 and ~123.
  for (const char* alias :
       {"RECIPE~1.TXT", "RECIPE~2.TXT", "RECIPE~3.TXT", "RECIPE~4.TXT", "RECIPE~9.TXT",
        "RECIP~10.TXT", "RECIP~99.TXT", "RECI~100.TXT", "RECI~123.TXT", "RECIPE~1.DAT"})
    EXPECT_TRUE(listed.contains(alias)) << alias;
  // 122 generated names, with number 3 passed over, end exactly at 123; a 124 would mean that a
  // number was wasted.
  EXPECT_FALSE(listed.contains("RECI~124.TXT"));
  TextFile file;
  // A three-digit number leaves only four letters of the base, and opening must find the file by
  // that shortened form too.
  ASSERT_EQ(open_read(file, "RECI~100.TXT"), 0);
  close(file);
}

TEST_F(DosTest, Masks) {
  // All these names are already valid 8.3 names in capitals, so no alias takes part and only the
  // matching is tested.
  for (const char* name : {"README", "DATA.TXT", "DATA.TX", "DATA.T", "AB", "ABC", "ABCD", "ABCDE",
                           "AB.TXT", "ABC.DOC", "AXC.TXT", "LONGFILE.TEX"})
    make_file(name);
  using Names = std::vector<std::string>;
  const std::pair<const char*, Names> cases[] = {
      {"*.*",
       {"AB", "AB.TXT", "ABC", "ABC.DOC", "ABCD", "ABCDE", "AXC.TXT", "DATA.T", "DATA.TX",
        "DATA.TXT", "LONGFILE.TEX", "README"}},
      {"*", {"AB", "ABC", "ABCD", "ABCDE", "README"}},
      {"*.", {"AB", "ABC", "ABCD", "ABCDE", "README"}},
      {"*.TXT", {"AB.TXT", "AXC.TXT", "DATA.TXT"}},
      {"*.txt", {"AB.TXT", "AXC.TXT", "DATA.TXT"}},
      {"A?C.*", {"ABC", "ABC.DOC", "AXC.TXT"}},
      {"AB??", {"AB", "ABC", "ABCD"}},
      {"AB??.*", {"AB", "AB.TXT", "ABC", "ABC.DOC", "ABCD"}},
      {"D*.T*", {"DATA.T", "DATA.TX", "DATA.TXT"}},
      {"A*B.TXT", {"AB.TXT", "AXC.TXT"}},
      {"DATA.T?T", {"DATA.TXT"}},
      {"README.TXTX", {}},
      {"LONGFILENAME.TEXT", {"LONGFILE.TEX"}}, // cut to 8.3
  };
  for (const auto& [mask, expected] : cases) {
    SCOPED_TRACE(mask);
    // No search result is expected to be -1, so a listing that failed to store its code would show
    // up here.
    int error = -1;
    EXPECT_EQ(names(list(mask, 0, &error)), expected);
    // A well-formed mask that matches nothing already gets "no more files" from find_first, not
    // "file not found".
    EXPECT_EQ(error, expected.empty() ? dos_no_more_files : dos_ok);
  }
}

TEST_F(DosTest, SearchErrors) {
  make_file("README");
  std::filesystem::create_directory("SUB");
  // Three failures are kept apart. A directory part that is missing, holds a wildcard, names a
  // file or lies on an absent drive gives path not found; a malformed mask gives file not found; a
  // proper search without a match, or a path ending in a separator, gives no more files. SUB is
  // empty, but its "." and ".." make "SUB\*.*" succeed.
  const std::pair<const char*, int> cases[] = {
      {"NODIR\\*.*", dos_path_not_found},
      {"S*\\*.*", dos_path_not_found},
      {"README\\*.*", dos_path_not_found},
      {"A:*.*", dos_path_not_found},
      {"A.B.C", dos_file_not_found},
      {".TXT", dos_file_not_found},
      {"NOMATCH.*", dos_no_more_files},
      {"SUB\\", dos_no_more_files},
      {"C:\\", dos_no_more_files},
      {"SUB\\*.*", dos_ok},
      {"sub/*.*", dos_ok},
      {"C:*.*", dos_ok},
  };
  for (const auto& [path, error] : cases) {
    SearchRec rec;
    EXPECT_EQ(find_first(path, attr_directory, rec), error) << path;
  }
  SearchRec rec;
  // A search for the volume label alone finds neither the file nor the directory that exist here.
  EXPECT_EQ(find_first("*.*", attr_volume, rec), dos_no_more_files);
}

TEST_F(DosTest, AttributesAndTheDirectoryPass) {
  make_file("plain.txt", "12345");
  make_file("ro.txt");
  ::chmod("ro.txt", 0444);
  make_file(".hidden");
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory("locked");
  ::chmod("locked", 0555);
  std::filesystem::create_directory(".hdir");
  // A named pipe is neither file nor directory; it is listed with the system attribute 0x04, so an
  // ordinary search does not offer it.
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  ASSERT_EQ(::symlink("plain.txt", "link"), 0);
  // A link is described by its target: LINK shows as a file and DIRLINK as a directory. This one
  // has no target and must be missing from every listing below.
  ASSERT_EQ(::symlink("nowhere", "broken"), 0);
  ASSERT_EQ(::symlink("sub", "dirlink"), 0);

  // The attributes are sums: RO.TXT is 0x20 + 0x01, HIDDEN~1 is 0x20 + 0x02 and HDIR~1 is 0x10 +
  // 0x02. LOCKED stays 0x10, as missing write permission marks only files read-only. Entries
  // follow the host names, so those with a leading dot come first.
  const Listing all = {{".", 0x10},         {"..", 0x10},     {"HDIR~1", 0x12}, {"HIDDEN~1", 0x22},
                       {"DIRLINK", 0x10},   {"LINK", 0x20},   {"LOCKED", 0x10}, {"PIPE", 0x04},
                       {"PLAIN.TXT", 0x20}, {"RO.TXT", 0x21}, {"SUB", 0x10}};
  EXPECT_EQ(list("*.*", attr_any), all);
  using Names = std::vector<std::string>;
  // Hidden, system and directory bits add entries to the ordinary files and never take those away.
  // An entry needs all its special bits asked for: HDIR~1 (0x12) is missing under 0x10 and under
  // 0x02 and appears only under 0x12.
  const std::pair<std::uint8_t, Names> filters[] = {
      {0x00, {"LINK", "PLAIN.TXT", "RO.TXT"}},
      {0x21, {"LINK", "PLAIN.TXT", "RO.TXT"}}, // read-only and archive never restrict
      {0x10, {".", "..", "DIRLINK", "LINK", "LOCKED", "PLAIN.TXT", "RO.TXT", "SUB"}},
      {0x02, {"HIDDEN~1", "LINK", "PLAIN.TXT", "RO.TXT"}},
      {0x12,
       {".", "..", "HDIR~1", "HIDDEN~1", "DIRLINK", "LINK", "LOCKED", "PLAIN.TXT", "RO.TXT",
        "SUB"}},
      {0x04, {"LINK", "PIPE", "PLAIN.TXT", "RO.TXT"}},
  };
  for (const auto& [attributes, expected] : filters)
    EXPECT_EQ(names(list("*.*", attributes)), expected) << int(attributes);

  SearchRec rec;
  ASSERT_EQ(find_first("PLAIN.TXT", 0, rec), 0);
  EXPECT_EQ(rec.size, 5);
  // A search record used again starts a new search.
  ASSERT_EQ(find_first("SUB", attr_directory, rec), 0);
  EXPECT_EQ(rec.name.str(), "SUB");
  EXPECT_EQ(find_next(rec), dos_no_more_files);
  ::chmod("locked", 0755);
}

// Among the records of a search for everything, a filter finds exactly what
// a search of its own finds, in the same order.
TEST_F(DosTest, AFilterFindsWhatItsOwnSearchFinds) {
  for (const char* name : {"README", "DATA.TXT", "AB", "ABC.DOC", "AXC.TXT", ".hidden"})
    make_file(name);
  make_file("ro.txt");
  ::chmod("ro.txt", 0444);
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory(".hdir");
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  std::vector<SearchRec> everything;
  SearchRec rec;
  // Each record is copied before find_next reuses rec, so the copies must keep name and attributes
  // without depending on the running search.
  for (int found = find_first("*.*", attr_any, rec); found == dos_ok; found = find_next(rec))
    everything.push_back(rec);
  // Malformed masks such as "A.B.C" and ".TXT" are included: where a search reports an error and
  // lists nothing, the filter has to reject every record.
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"*.*", 0x00}, {"*.*", 0x10},   {"*.*", 0x12}, {"*.*", 0x04}, {"*.*", 0x21},
      {"*.*", 0x08}, {"*.TXT", 0x00}, {"A?C.*", 0},  {"*", 0x10},   {"*.", 0x02},
      {"AB??", 0},   {"", 0x10},      {"A.B.C", 0},  {".TXT", 0},   {"..", 0x10},
  };
  for (const auto& [mask, attributes] : cases) {
    const SearchFilter filter(mask, attributes);
    std::vector<std::string> filtered;
    for (const SearchRec& found : everything) {
      if (filter.finds(found)) filtered.push_back(found.name.str());
    }
    EXPECT_EQ(filtered, names(list(mask, attributes))) << mask << " " << int(attributes);
  }
}

TEST_F(DosTest, SizesAndTimes) {
  { std::ofstream big("big", std::ios::binary); }
  // Extending by truncate sets the length without writing three billion bytes. The size is above
  // INT32_MAX, which the last check of this test relies on.
  ASSERT_EQ(::truncate("big", 3'000'000'000LL), 0);
  make_file("stamp");
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 15;
  local.tm_hour = 14;
  local.tm_min = 30;
  local.tm_sec = 46;
  // Lets mktime decide whether daylight saving applies, so the local clock reads 14:30:46 in
  // whatever time zone the test runs.
  local.tm_isdst = -1;
  const std::time_t stamp = std::mktime(&local);
  local.tm_year = 2200 - 1900;
  const std::time_t far = std::mktime(&local);
  // The high word holds year - 1980, month and day, the low word hours, minutes and seconds / 2.
  // 0x586F is 44, 3, 15 and 0x73D7 is 14, 30, 23, thus 15 March 2024, 14:30:46. Times before 1980
  // become 1 January 1980 (0x0021, 0x0000), and those past the seven-bit year become 31 December
  // 2107, 23:59:58.
  const std::pair<std::time_t, std::uint32_t> cases[] = {
      {stamp, 0x586F73D7}, {0, 0x00210000}, {-100000, 0x00210000}, {far, 0xFF9FBF7D}};
  for (const auto& [when, packed] : cases) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "stamp", times, 0), 0);
    SearchRec rec;
    ASSERT_EQ(find_first("STAMP", 0, rec), 0);
    EXPECT_EQ(rec.time, packed) << when;
  }
  SearchRec rec;
  ASSERT_EQ(find_first("BIG", 0, rec), 0);
  // A size that does not fit the signed 32-bit field is held at its maximum instead of wrapping to
  // a negative number.
  EXPECT_EQ(rec.size, INT32_MAX);
}

TEST_F(DosTest, CurrentDirectory) {
  Str<255> current, same;
  ASSERT_EQ(get_current_dir(0, current), 0);
  // Drive 0 means the current drive and 3 means C:, which are the same here as long as no drive D:
  // has been set up.
  ASSERT_EQ(get_current_dir(3, same), 0);
  EXPECT_EQ(current, same);
  std::string own_name = directory_.filename().string();
  // The cast to unsigned char matters because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : own_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(current.str(), "C:\\TMP\\" + own_name); // a valid 8.3 name reads as itself
  for (const int drive : {1, 2, 4, 26}) EXPECT_EQ(get_current_dir(drive, same), dos_invalid_drive);

  std::filesystem::create_directory("Long Directory");
  ASSERT_EQ(::chdir("Long Directory"), 0);
  Str<255> inner;
  ASSERT_EQ(get_current_dir(0, inner), 0);
  EXPECT_EQ(inner.str(), current.str() + "\\LONGDI~1");
  // The DOS name leads back to the same host directory.
  std::string host;
  ASSERT_EQ(resolve_path(inner.view(), false, host), 0);
  EXPECT_EQ(host, dir_ + "/Long Directory");

  ASSERT_EQ(::chdir("/"), 0);
  ASSERT_EQ(get_current_dir(0, inner), 0);
  // Only a root keeps its final backslash; the deeper paths above end without one.
  EXPECT_EQ(inner.str(), "C:\\");
}

TEST_F(DosTest, ResolvePath) {
  make_file("Readme.txt");
  make_file("out.mmf");
  std::filesystem::create_directory("Sub Dir");
  make_file("Sub Dir/File.TXT");
  Str<255> current;
  ASSERT_EQ(get_current_dir(0, current), 0);
  struct Case {
    std::string dos;
    // When true, the last part may be missing and is then taken as spelled; the directories before
    // it must exist either way.
    bool create;
    int error;
    std::string host; // relative to the test directory
  };
  // An existing entry wins over the given spelling even with create: OUT.MMF resolves to out.mmf,
  // while New.Mmf, which does not exist, keeps its case. A new name is converted from code page
  // 437 to UTF-8, so byte 0x82 becomes the two bytes of é. A wildcard cannot name a file to
  // create.
  const Case cases[] = {
      {"README.TXT", false, 0, "/Readme.txt"},
      {"readme.TXT", false, 0, "/Readme.txt"},
      {"SUBDIR~1\\FILE.TXT", false, 0, "/Sub Dir/File.TXT"},
      {"subdir~1/file.txt", false, 0, "/Sub Dir/File.TXT"},
      {"Sub Dir\\File.TXT", false, 0, "/Sub Dir/File.TXT"},
      {"sub dir\\\\file.txt", false, 0, "/Sub Dir/File.TXT"},
      {"C:SUBDIR~1\\..\\.\\README.TXT", false, 0, "/Readme.txt"},
      {current.str() + "\\README.TXT", false, 0, "/Readme.txt"},
      {current.str() + "/SUBDIR~1/", false, 0, "/Sub Dir"},
      {dir_ + "/readme.txt", false, 0, "/Readme.txt"}, // '/' at the start: from the root
      {"OUT.MMF", true, 0, "/out.mmf"},
      {"New.Mmf", true, 0, "/New.Mmf"},
      {"SUBDIR~1\\Made Here.txt", true, 0, "/Sub Dir/Made Here.txt"},
      {"caf\x82.txt", true, 0, "/caf\xC3\xA9.txt"},
      {"MISSING.TXT", false, dos_file_not_found, ""},
      {"NODIR\\X.TXT", false, dos_path_not_found, ""},
      {"NODIR\\X.TXT", true, dos_path_not_found, ""},
      {"README.TXT\\X", true, dos_path_not_found, ""},
      {"A:README.TXT", false, dos_path_not_found, ""},
      {"*.TXT", true, dos_path_not_found, ""},
      {"", false, dos_file_not_found, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    // A failed call must leave the caller's string alone, so it starts with a value that no
    // successful case gives.
    std::string host = "unchanged";
    EXPECT_EQ(resolve_path(c.dos, c.create, host), c.error);
    EXPECT_EQ(host, c.error == 0 ? dir_ + c.host : "unchanged");
  }
  std::string root;
  ASSERT_EQ(resolve_path("C:\\", false, root), 0);
  EXPECT_EQ(root, "/");
  // Going up from the root stays at the root.
  ASSERT_EQ(resolve_path("\\..", false, root), 0);
  EXPECT_EQ(root, "/");
}

// Directories of eight letters below the test directory (C:\TMP\LD######,
// 15 characters), then one named last, entered: the working directory's
// DOS path is 15 + 9 * levels + 1 + the length of last.
std::string enter_deep_directory(int levels, const std::string& last) {
  std::filesystem::path deep;
  for (int i = 0; i < levels; ++i) deep /= "ABCDEFGH";
  deep /= last;
  std::filesystem::create_directories(deep);
  // Moves the whole process, so callers must return to dir_ before they build another relative
  // path.
  std::filesystem::current_path(deep);
  return std::filesystem::current_path().string();
}

TEST_F(DosTest, ADeepWorkingDirectoryBecomesDriveD) {
  // A file's DOS path in the directory, with its final '\' and an 8.3 name
  // of 12 characters, must fit in 80: 67 characters do, 68 do not.
  struct Case {
    // The length follows from the other fields: 5 levels and "ABCDEF" give 15 + 45 + 1 + 6 = 67,
    // and 67 + 1 + 12 is exactly 80. One letter more makes 81, so the directory is substituted.
    int levels;
    const char* last;
    int length;
    bool substituted;
  } cases[] = {{5, "ABCDEF", 67, false},
               {5, "ABCDEFG", 68, true},
               {6, "ABCDEFG.A", 79, true},
               {6, "ABCDEFGH.A", 80, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    // A drive D: left from the case before would make the next working directory read as "D:\" and
    // spoil its length.
    reset_machine();
    const std::string deep = enter_deep_directory(c.levels, c.last);
    Str<255> current;
    ASSERT_EQ(get_current_dir(0, current), 0);
    EXPECT_EQ(current.length(), c.length);
    EXPECT_EQ(substitute_deep_current_dir(), c.substituted);
    if (c.substituted) {
      ASSERT_EQ(get_current_dir(0, current), 0);
      EXPECT_EQ(current.str(), "D:\\");
    } else {
      EXPECT_EQ(get_current_dir(4, current), dos_invalid_drive);
    }
    // Without the way back the next case would build its directories inside this one and get a
    // longer path.
    std::filesystem::current_path(dir_);
  }
}

TEST_F(DosTest, DriveDIsTheDeepDirectoryAndCStillReachesTheRest) {
  make_file("OUTSIDE.TXT");
  // 15 + 72 + 1 + 4 = 92 characters, well over the limit of 67.
  const std::string deep = enter_deep_directory(8, "DEEP");
  ASSERT_TRUE(substitute_deep_current_dir());
  EXPECT_FALSE(substitute_deep_current_dir()); // once
  // Created after the substitution, so D: has to look at the live directory and not at a list made
  // earlier.
  make_file("Inner File.txt");
  std::filesystem::create_directory("sub");

  Str<255> dir;
  // The substituted drive becomes the current one, and C: is left with its root as current
  // directory.
  const std::pair<int, const char*> drives[] = {{0, "D:\\"}, {4, "D:\\"}, {3, "C:\\"}};
  for (const auto& [drive, expected] : drives) {
    ASSERT_EQ(get_current_dir(drive, dir), 0) << drive;
    EXPECT_EQ(dir.str(), expected) << drive;
  }
  EXPECT_EQ(get_current_dir(5, dir), dos_invalid_drive);

  const std::string outside = dir_ + "/OUTSIDE.TXT";
  // A path without a drive now belongs to D:, so a leading slash means the deep directory and no
  // longer the host's root. Host paths such as dir_ need "C:" in front, and a relative path on C:
  // starts at the host's root.
  const std::pair<std::string, std::string> paths[] = {
      {"D:\\INNERF~1.TXT", deep + "/Inner File.txt"},
      {"\\INNERF~1.TXT", deep + "/Inner File.txt"},
      {"d:inner file.txt", deep + "/Inner File.txt"},
      {"/SUB/../INNERF~1.TXT", deep + "/Inner File.txt"},
      {"..\\..\\INNERF~1.TXT", deep + "/Inner File.txt"}, // ".." stays at D:'s root
      {"D:\\..", deep},
      {"SUB\\..\\..\\SUB", deep + "/sub"},
      {"C:\\", "/"},
      {"C:..", "/"},
      {"C:TMP", "/tmp"},
      {"C:" + dir_ + "/OUTSIDE.TXT", outside},
  };
  for (const auto& [dos, host] : paths) {
    std::string resolved;
    EXPECT_EQ(resolve_path(dos, false, resolved), 0) << dos;
    EXPECT_EQ(resolved, host) << dos;
  }
  std::string resolved;
  EXPECT_EQ(resolve_path("E:\\X", true, resolved), dos_path_not_found);

  // D:\ is a root: no "." or "..", as in C:\; C:\ lists the host's root.
  EXPECT_EQ(names(list("D:\\*.*", attr_directory)),
            (std::vector<std::string>{"INNERF~1.TXT", "SUB"}));
  EXPECT_EQ(names(list("*.*", attr_directory)), names(list("D:\\*.*", attr_directory)));
  EXPECT_EQ(names(list("\\SUB\\*.*", attr_directory)), (std::vector<std::string>{".", ".."}));
  const auto root = names(list("C:\\*.*", attr_directory));
  EXPECT_NE(std::find(root.begin(), root.end(), "TMP"), root.end());
  EXPECT_EQ(std::find(root.begin(), root.end(), ".."), root.end());

  // A text file opened on D: is the deep directory's.
  TextFile file;
  ASSERT_EQ(open_write(file, "D:\\MADE.TXT"), 0);
  // Closed before the check, because a file still being written may exist only under its temporary
  // name.
  close(file);
  EXPECT_TRUE(std::filesystem::exists(deep + "/MADE.TXT"));

  // A new machine has no drive D:.
  reset_machine();
  EXPECT_EQ(get_current_dir(4, dir), dos_invalid_drive);
  std::filesystem::current_path(dir_);
}

TEST_F(DosTest, AWorkingDirectoryThatIsGoneNamesTheReason) {
  EXPECT_EQ(current_dir_failure(), "");
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  // The system lets an empty directory be removed while a process is in it; afterwards the working
  // directory has no path to ask for.
  std::filesystem::remove(dir_ + "/gone");
  EXPECT_EQ(current_dir_failure(), "No such file or directory");
  EXPECT_FALSE(substitute_deep_current_dir());
  Str<255> dir;
  EXPECT_EQ(get_current_dir(0, dir), dos_invalid_drive);
  std::string resolved;
  // Allowing creation does not help: a relative path has no directory to start from.
  EXPECT_EQ(resolve_path("X.TXT", true, resolved), dos_path_not_found);
  EXPECT_EQ(resolve_path("\\", false, resolved), 0); // a path from the root needs none
  EXPECT_EQ(resolved, "/");
  std::filesystem::current_path(dir_);
}

TEST(Heap, BudgetShortageAndMarks) {
  MachineConfig config;
  config.heap_budget = 1000;
  reset_machine(config);
  EXPECT_EQ(heap_free(), 1000u);
  auto* first = static_cast<char*>(heap_alloc(10));
  ASSERT_NE(first, nullptr);
  // 10 bytes are charged as 16, so 1000 - 16 = 984 remain. The 100 below are charged as 112, which
  // leaves 872.
  EXPECT_EQ(heap_free(), 984u); // blocks are kept aligned
  const HeapMark mark = heap_mark();
  auto* second = static_cast<char*>(heap_alloc(100));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % alignof(std::max_align_t), 0u);
  EXPECT_GE(second, first + 10);
  EXPECT_EQ(heap_alloc(2000), nullptr); // a shortage changes nothing
  EXPECT_EQ(heap_free(), 872u);
  // Gives back everything allocated since the mark in one step; first is older than the mark and
  // stays charged.
  heap_release(mark);
  EXPECT_EQ(heap_free(), 984u);
  EXPECT_EQ(heap_alloc(100), second); // released memory is handed out again
  heap_release(mark);
  // 984 is no multiple of 16, and rounded up it would exceed the budget. A request that fits
  // exactly must still succeed and leave 0.
  EXPECT_NE(heap_alloc(984), nullptr); // the last byte of the budget
  EXPECT_EQ(heap_free(), 0u);
  EXPECT_EQ(heap_alloc(1), nullptr);
  // A reset gives back the full budget even though blocks are still allocated, so pointers from
  // before it must not be used again.
  reset_machine(config);
  EXPECT_EQ(heap_free(), 1000u);
  reset_machine();
  EXPECT_EQ(heap_free(), 4u * 1024 * 1024);
}

} // namespace
