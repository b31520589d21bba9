// larder-batch as a process, with what only a process meets: a pipe as its
// input, signals, a file-size limit, two runs at once. Each test runs in a
// temporary directory of its own; a run that does not end in time is killed
// and fails the test.
#include "bench/export_generator.h"
#include "convert_conversion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using convert::testing::crlf;
using convert::testing::Lines;
using convert::testing::recipe;

constexpr auto run_deadline = 60s;
constexpr uid_t nobody = 65534;

// How a process ended.
struct Ending {
  bool in_time = false;
  int exit_code = -1; // when it exited
  int signal = 0;     // when a signal killed it
};

// The status a shell reports for it.
int shell_status(const Ending& ending) {
  return ending.signal != 0 ? 128 + ending.signal : ending.exit_code;
}

struct Launch {
  std::string console_file = "console.txt";
  bool console_to_pipe = false;          // instead of the console file
  bool console_closed = false;           // started without standard output
  bool errors_closed = false;            // started without standard error
  std::optional<rlim_t> file_size_limit; // bytes, as ulimit -f sets it
  bool unprivileged = false;             // as "nobody" when the tests run as root
  std::string directory;                 // where the run starts, if not here
  bool without_locks = false;            // flock fails as on a file system without locks
};

// Makes every flock of this process and the programs it starts fail with
// ENOLCK, as on a network file system that offers no locks. False where the
// host refuses the filter.
bool fail_every_flock() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

Launch console_in(std::string file) {
  Launch launch;
  launch.console_file = std::move(file);
  return launch;
}

class BatchProcess : public convert::testing::Conversions {
protected:
  void TearDown() override {
    for (const pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (console_ >= 0) ::close(console_);
    InTempDir::TearDown();
  }

  // Starts larder-batch with the arguments; the last process started is the
  // one the other helpers mean.
  void start(const std::vector<std::string>& arguments, const Launch& launch = {}) {
    const bool drops_root = launch.unprivileged && ::geteuid() == 0;
    // The build may be in a directory only its owner can enter, so the
    // unprivileged user runs a copy in the test's directory.
    const fs::path program = drops_root ? directory_ / ".larder-batch" : fs::path(LARDER_BATCH);
    if (drops_root) {
      fs::copy_file(LARDER_BATCH, program, fs::copy_options::overwrite_existing);
      fs::permissions(program,
                      fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    int pipe_ends[2] = {-1, -1};
    if (launch.console_to_pipe) {
      ASSERT_EQ(::pipe(pipe_ends), 0);
    }
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      const int out = launch.console_to_pipe
                          ? pipe_ends[1]
                          : ::open(launch.console_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
      if (launch.console_to_pipe) ::close(pipe_ends[0]);
      if (launch.console_closed) ::close(1);
      if (launch.errors_closed) ::close(2);
      // The test runner's own dispositions are not the shell's defaults.
      for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ})
        ::signal(signal, SIG_DFL);
      if (!launch.directory.empty() && ::chdir(launch.directory.c_str()) != 0) ::_exit(126);
      if (drops_root &&
          (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
        ::_exit(126);
      if (launch.without_locks && !fail_every_flock()) ::_exit(126);
      if (launch.file_size_limit) {
        const rlimit limit{*launch.file_size_limit, *launch.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
      }
      std::vector<char*> argv{const_cast<char*>("larder-batch")};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    running_.push_back(pid_);
    if (launch.console_to_pipe) {
      ::close(pipe_ends[1]);
      console_ = pipe_ends[0];
    }
  }

  // Waits for the process to end, killing it when it takes too long.
  Ending wait_for_end() { return wait_for_end(pid_); }
  Ending wait_for_end(pid_t pid) {
    Ending ending;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + run_deadline;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    if (ended == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    std::erase(running_, pid);
    ending.in_time = ended == pid;
    if (WIFEXITED(status)) ending.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
    return ending;
  }

  // Reads the console pipe until it has shown the text, or for at most the
  // run's deadline.
  std::string read_console_until(std::string_view text) {
    std::string seen;
    char chunk[4096];
    const auto deadline = std::chrono::steady_clock::now() + run_deadline;
    while (seen.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd console{console_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&console, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = ::read(console_, chunk, sizeof chunk);
      if (n <= 0) break;
      seen.append(chunk, static_cast<std::size_t>(n));
    }
    return seen;
  }

  // The name a file is written under until the run puts it in place.
  static std::string temporary_of(const std::string& name) { return "." + name + ".larder-tmp"; }

  // Waits until the process writes the file (under its temporary name).
  static bool wait_for_writing(pid_t pid, const std::string& name) {
    return wait_until([&] { return holds_open(pid, temporary_of(name)); });
  }

  // Opens a named pipe for writing once a reader has opened it.
  static int open_pipe_for_writing(const fs::path& path) {
    const auto deadline = std::chrono::steady_clock::now() + run_deadline;
    for (;;) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::fcntl(fd, F_SETFL, 0);
        return fd;
      }
      if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(2ms);
    }
  }

  // Waits until the condition holds (false when it never did in time).
  static bool wait_until(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + run_deadline;
    while (!holds())
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      else
        std::this_thread::sleep_for(2ms);
    return true;
  }

  // The name of the file that the process's descriptor fd denotes.
  static std::string file_of(pid_t pid, long fd) {
    std::error_code error;
    const fs::path target =
        fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
    return error ? std::string() : target.filename().string();
  }

  // Whether the process is in system call number; when file is given, with a
  // descriptor of that file as the first argument.
  static bool in_system_call(pid_t pid, long number, const std::string& file = {}) {
    std::ifstream state("/proc/" + std::to_string(pid) + "/syscall");
    long call = -1;
    std::string first;
    if (!(state >> call >> first) || call != number) return false; // "running": in none
    return file.empty() || file_of(pid, std::stol(first, nullptr, 16)) == file;
  }

  // Whether the process holds a descriptor of the file.
  static bool holds_open(pid_t pid, const std::string& file) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
      if (file_of(pid, std::stol(entry.path().filename().string())) == file) return true;
    return false;
  }

  static void write_measures() { write("MEASURE.TXT", crlf(convert::testing::kitchen_measures())); }

  // The files of a directory, by name, with their bytes (a link as "-> " and
  // its target, a named pipe as "fifo").
  static std::map<std::string, std::string> contents(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
      const std::string name = entry.path().filename();
      if (entry.is_symlink())
        files[name] = "-> " + fs::read_symlink(entry.path()).string();
      else if (entry.is_fifo())
        files[name] = "fifo";
      else
        files[name] = read(entry.path());
    }
    return files;
  }

  pid_t pid_ = -1;
  std::vector<pid_t> running_;
  int console_ = -1;
};

const std::string three_recipes = crlf(recipe({"2 c flour"}, "Bread")) +
                                  crlf(recipe({"Only words."}, "Words")) +
                                  crlf(recipe({"1 c milk", "Stir."}, "Milk"));

// The console lines of a run of three_recipes read from the input.
std::string three_recipes_console(std::string_view input) {
  return "Found Input file " + std::string(input) +
         "\n"
         "Recipe processed 1\n"
         "Recipe processed 2\n"
         "     Title: Words\n"
         "Warning, No ingredients found. 2\n"
         "Recipe processed 3\n"
         "\n"
         "Finished\n"
         "Look at file ERRORS.TXT\n"
         "Created file TEXTONLY.TXT\n";
}

TEST_F(BatchProcess, APipeAsInputIsConvertedAsAFileWouldBe) {
  write_measures();
  write("FILE.TXT", three_recipes);
  start({"FILE.TXT", "FILE.MMF"});
  ASSERT_EQ(shell_status(wait_for_end()), 0) << read("stderr.txt");

  ASSERT_EQ(::mkfifo("PIPE.TXT", 0600), 0);
  start({"PIPE.TXT", "PIPE.MMF"});
  const int writer = open_pipe_for_writing("PIPE.TXT");
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, three_recipes.data(), three_recipes.size()),
            static_cast<ssize_t>(three_recipes.size()));
  ::close(writer);
  const Ending ending = wait_for_end();
  ASSERT_TRUE(ending.in_time) << "the run waited for a second writer";
  EXPECT_EQ(shell_status(ending), 0) << read("stderr.txt");
  EXPECT_EQ(read("PIPE.MMF"), read("FILE.MMF"));
  EXPECT_EQ(read("console.txt"), three_recipes_console("PIPE.TXT"));
}

// While the run waits for the rest of a pipe, the lines of what it has read
// are out: the found line before the first byte, then the lines of the
// first two recipes.
TEST_F(BatchProcess, TheConsoleLinesAreOutWhileTheInputWaits) {
  write_measures();
  ASSERT_EQ(::mkfifo("PIPE.TXT", 0600), 0);
  Launch launch;
  launch.console_to_pipe = true;
  start({"PIPE.TXT", "PIPE.MMF"}, launch);
  const int writer = open_pipe_for_writing("PIPE.TXT");
  ASSERT_GE(writer, 0);
  std::string seen = read_console_until("Found Input file PIPE.TXT\n");
  EXPECT_EQ(seen, "Found Input file PIPE.TXT\n");

  const std::string first_part =
      crlf(recipe({"2 c flour"}, "Bread")) + crlf(recipe({"Only words."}, "Words"));
  ASSERT_TRUE(three_recipes.starts_with(first_part));
  ASSERT_EQ(::write(writer, first_part.data(), first_part.size()),
            static_cast<ssize_t>(first_part.size()));
  const std::string second_recipe_lines = "     Title: Words\nWarning, No ingredients found. 2\n";
  seen += read_console_until(second_recipe_lines);
  EXPECT_TRUE(seen.ends_with(second_recipe_lines)) << seen;

  const std::string rest = three_recipes.substr(first_part.size());
  ASSERT_EQ(::write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(writer);
  seen += read_console_until("Created file TEXTONLY.TXT\n");
  EXPECT_EQ(shell_status(wait_for_end()), 0) << read("stderr.txt");
  EXPECT_EQ(seen, three_recipes_console("PIPE.TXT"));
}

// A console that cannot take the found line (standard output closed, or a
// full device) ends the run with run-time error 101 before anything is
// created or emptied: an earlier export stays as it was.
TEST_F(BatchProcess, AConsoleThatTakesNoLinesEndsTheRunBeforeAnyFileIsCreated) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  write_measures();
  write("IN.TXT", three_recipes);
  for (const bool closed : {true, false}) {
    write("OUT.MMF", "earlier\r\n");
    Launch launch = console_in("/dev/full");
    launch.console_closed = closed;
    start({"IN.TXT", "OUT.MMF"}, launch);
    EXPECT_EQ(shell_status(wait_for_end()), 101) << "closed " << closed;
    EXPECT_TRUE(read("stderr.txt").starts_with("Runtime error 101 at ")) << read("stderr.txt");
    EXPECT_EQ(read("OUT.MMF"), "earlier\r\n");
    for (const char* side_file : {"QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT", "ERRORS.TXT"})
      EXPECT_FALSE(fs::exists(side_file)) << side_file << ", closed " << closed;
  }
}

// Without standard error a usage error still ends with status 2: the
// message that could not be written changes nothing.
TEST_F(BatchProcess, AUsageErrorWithoutStandardErrorIsStatusTwo) {
  Launch launch;
  launch.errors_closed = true;
  const std::vector<std::vector<std::string>> command_lines = {
      {"IN.TXT"}, {"IN.TXT", "OUT.MMF", "EXTRA"}, {"--end-line=dots", "IN.TXT", "OUT.MMF"}};
  for (const std::vector<std::string>& arguments : command_lines) {
    start(arguments, launch);
    EXPECT_EQ(shell_status(wait_for_end()), 2) << arguments.size() << " arguments";
    EXPECT_EQ(read("console.txt"), "");
  }
}

// A second run in the same directory is refused while the first converts,
// and the first's files come out whole; a killed run leaves no lock behind.
TEST_F(BatchProcess, ASecondRunInTheDirectoryIsRefused) {
  write_measures();
  write("FAST.TXT", three_recipes);
  start({"FAST.TXT", "EXPECTED.MMF"});
  ASSERT_EQ(shell_status(wait_for_end()), 0) << read("stderr.txt");
  const std::string expected = read("EXPECTED.MMF"), expected_text_only = read("TEXTONLY.TXT");
  fs::remove("TEXTONLY.TXT");
  fs::remove("ERRORS.TXT");

  // The first run holds the lock while it waits for the rest of its input.
  ASSERT_EQ(::mkfifo("SLOW.TXT", 0600), 0);
  start({"SLOW.TXT", "FIRST.MMF"}, console_in("first.txt"));
  const pid_t first = pid_;
  const int writer = open_pipe_for_writing("SLOW.TXT");
  ASSERT_GE(writer, 0);
  const std::size_t half = three_recipes.size() / 2;
  ASSERT_EQ(::write(writer, three_recipes.data(), half), static_cast<ssize_t>(half));
  ASSERT_TRUE(wait_for_writing(first, "FIRST.MMF"));

  start({"FAST.TXT", "SECOND.MMF"}, console_in("second.txt"));
  EXPECT_EQ(shell_status(wait_for_end()), 1);
  EXPECT_EQ(read("second.txt"), "Found Input file FAST.TXT\n"
                                "Another conversion is running in this directory.\n"
                                "Start again when it has ended.\n");
  EXPECT_FALSE(fs::exists("SECOND.MMF"));

  const std::string rest = three_recipes.substr(half);
  ASSERT_EQ(::write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(writer);
  EXPECT_EQ(shell_status(wait_for_end(first)), 0) << read("stderr.txt");
  EXPECT_EQ(read("FIRST.MMF"), expected);
  EXPECT_EQ(read("TEXTONLY.TXT"), expected_text_only);

  // Killed while it holds the lock, a run takes the lock with it.
  start({"SLOW.TXT", "KILLED.MMF"});
  const int stalled_writer = open_pipe_for_writing("SLOW.TXT");
  ASSERT_GE(stalled_writer, 0);
  ASSERT_TRUE(wait_for_writing(pid_, "KILLED.MMF"));
  ::kill(pid_, SIGKILL);
  EXPECT_EQ(wait_for_end().signal, SIGKILL);
  ::close(stalled_writer);
  start({"FAST.TXT", "AFTER.MMF"});
  EXPECT_EQ(shell_status(wait_for_end()), 0) << read("console.txt");
  EXPECT_EQ(read("AFTER.MMF"), expected);
  EXPECT_FALSE(fs::exists("KILLED.MMF"));
  EXPECT_FALSE(fs::exists(temporary_of("KILLED.MMF"))) << "the killed run's file is removed";
}

// In a directory the user cannot write, with a "QB2COL.TXT" that can be
// written, the recipes that the other side files and the log could not take
// are named, and the exit status says that not everything was kept.
TEST_F(BatchProcess, AReadOnlyDirectorySaysWhatItCouldNotKeep) {
  write_measures();
  write("IN.TXT", convert::testing::every_destination());
  for (const char* output : {"QB2COL.TXT", "OUT.MMF", "console.txt", "stderr.txt"}) {
    write(output, "");
    fs::permissions(output, fs::perms::all);
  }
  fs::permissions(directory_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  Launch launch;
  launch.unprivileged = true;
  if (::geteuid() != 0)
    fs::permissions(directory_, fs::perms::owner_write, fs::perm_options::remove);
  start({"IN.TXT", "OUT.MMF"}, launch);
  EXPECT_EQ(shell_status(wait_for_end()), 3) << read("stderr.txt");
  EXPECT_EQ(read("console.txt"), "Found Input file IN.TXT\n" +
                                     std::string(convert::testing::every_destination_console) +
                                     "\n"
                                     "Finished\n"
                                     "Could not create ERRORS.TXT: 2 recipes not logged.\n"
                                     "Could not create TEXTONLY.TXT: 1 recipe not kept.\n"
                                     "Could not create TOOLONG.TXT: 1 recipe not kept.\n"
                                     "Created double column recipe file QB2COL.TXT\n");
  EXPECT_EQ(read_lines("OUT.MMF").size(), 8u);
}

// In a sticky directory that everyone may write (as /tmp), another user
// plants links to the user's own files under the run's file names, a file
// of theirs the user could write, and a named pipe. Each is refused with its
// reason before anything is created, and the user's files are untouched; the
// user's own link as the export is followed. The same for the superuser,
// who owns the directory.
TEST_F(BatchProcess, PlantedFilesInASharedDirectoryAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "planting another user's files needs the superuser";
  constexpr uid_t other = 4242;
  write_measures();
  const std::string link_refused = " is a symbolic link; the run does not write through links.\n"
                                   "Remove it, or start in another directory.\n";
  const std::string others_refused = " belongs to another user, in a shared directory.\n"
                                     "Remove it, or start in another directory.\n";
  enum class Planted { link, file, fifo };
  struct Case {
    const char* name;
    Planted planted;
    uid_t owner;         // of what is planted; 0 stands for the user who runs
    std::string console; // after the found line; empty for a run that converts
  } cases[] = {
      {"ERRORS.TXT", Planted::link, other, "ERRORS.TXT" + link_refused},
      {"QB2COL.TXT", Planted::link, other, "QB2COL.TXT" + link_refused},
      {"TEXTONLY.TXT", Planted::link, other, "TEXTONLY.TXT" + link_refused},
      {"TOOLONG.TXT", Planted::link, other, "TOOLONG.TXT" + link_refused},
      {"OUT.MMF", Planted::link, other,
       "The export file cannot be another user's link in a shared directory.\n"
       "Choose another name.\n"},
      {"ERRORS.TXT", Planted::file, other, "ERRORS.TXT" + others_refused},
      {"OUT.MMF", Planted::file, other,
       "The export file cannot be another user's file in a shared directory.\n"
       "Choose another name.\n"},
      {"QB2COL.TXT", Planted::fifo, other,
       "QB2COL.TXT is not a regular file; the run writes only regular files.\n"
       "Remove it, or start in another directory.\n"},
      {"OUT.MMF", Planted::link, 0, ""},
  };
  ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);
  for (const bool as_root : {false, true}) {
    const uid_t user = as_root ? 0 : nobody;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (as_root ? " as root" : " as nobody"));
      for (const char* directory : {"shared", "own"}) fs::remove_all(directory);
      fs::create_directory("shared");
      fs::create_directory("own");
      ASSERT_EQ(::chmod("shared", 01777), 0);
      ASSERT_EQ(::chmod("own", 0700), 0);
      ASSERT_EQ(::chown("own", user, user), 0);
      // The user's own files, which the links lead to; one of them missing.
      for (const char* name : {"ERRORS.TXT", "TEXTONLY.TXT", "OUT.MMF"})
        write(fs::path("own") / name, std::string("the user's ") + name + "\r\n");
      fs::copy_file("MEASURE.TXT", "shared/MEASURE.TXT");
      write("shared/IN.TXT", three_recipes);
      const fs::path planted = fs::path("shared") / c.name;
      const uid_t owner = c.owner == 0 ? user : c.owner;
      switch (c.planted) {
      case Planted::link: fs::create_symlink(directory_ / "own" / c.name, planted); break;
      case Planted::file:
        write(planted, "the other user's file\r\n");
        ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
        break;
      case Planted::fifo: ASSERT_EQ(::mkfifo(planted.c_str(), 0666), 0); break;
      }
      ASSERT_EQ(::lchown(planted.c_str(), owner, owner), 0);
      for (const auto& entry : fs::directory_iterator("own"))
        ASSERT_EQ(::chown(entry.path().c_str(), user, user), 0);
      for (const char* name : {"shared/MEASURE.TXT", "shared/IN.TXT"})
        ASSERT_EQ(::chown(name, user, user), 0);
      const auto own_before = contents("own"), shared_before = contents("shared");

      Launch launch;
      launch.directory = "shared";
      launch.unprivileged = !as_root;
      start({"IN.TXT", "OUT.MMF"}, launch);
      const Ending ending = wait_for_end();
      ASSERT_TRUE(ending.in_time);
      if (c.console.empty()) {
        EXPECT_EQ(shell_status(ending), 0) << read("console.txt");
        EXPECT_TRUE(fs::is_symlink(planted));
        EXPECT_NE(read("own/OUT.MMF").find("Title: Milk"), std::string::npos)
            << "the link was followed";
        continue;
      }
      EXPECT_EQ(shell_status(ending), 1);
      EXPECT_EQ(read("console.txt"), "Found Input file IN.TXT\n" + c.console);
      EXPECT_EQ(contents("own"), own_before);
      EXPECT_EQ(contents("shared"), shared_before);
    }
  }
}

// Two runs from two directories into one export: the second is refused and
// changes nothing, and the first's export comes out whole.
TEST_F(BatchProcess, ASecondRunIntoTheSameExportFromAnotherDirectoryIsRefused) {
  write_measures();
  write("FAST.TXT", three_recipes);
  start({"FAST.TXT", "EXPECTED.MMF"});
  ASSERT_EQ(shell_status(wait_for_end()), 0) << read("stderr.txt");
  const std::string expected = read("EXPECTED.MMF");
  for (const char* directory : {"d1", "d2", "shared"}) {
    fs::create_directory(directory);
    fs::copy_file("MEASURE.TXT", fs::path(directory) / "MEASURE.TXT");
  }
  write("d2/FAST.TXT", three_recipes);
  // Written in place, as a rename would break the link: still untouched.
  write("d2/QB2COL.TXT", "an earlier QB2COL.TXT\r\n");
  fs::create_hard_link("d2/QB2COL.TXT", "d2/TWIN.TXT");
  write("shared/OUT.MMF", "an earlier export\r\n");
  const auto second_directory = contents("d2");

  ASSERT_EQ(::mkfifo("d1/SLOW.TXT", 0600), 0);
  Launch first_launch = console_in("first.txt");
  first_launch.directory = "d1";
  start({"SLOW.TXT", "../shared/OUT.MMF"}, first_launch);
  const pid_t first = pid_;
  const int writer = open_pipe_for_writing("d1/SLOW.TXT");
  ASSERT_GE(writer, 0);
  const std::size_t half = three_recipes.size() / 2;
  ASSERT_EQ(::write(writer, three_recipes.data(), half), static_cast<ssize_t>(half));
  ASSERT_TRUE(wait_for_writing(first, "OUT.MMF"));

  Launch second_launch = console_in("second.txt");
  second_launch.directory = "d2";
  for (const char* export_name : {"../shared/OUT.MMF", "../shared/out.mmf"}) {
    start({"FAST.TXT", export_name}, second_launch);
    EXPECT_EQ(shell_status(wait_for_end()), 1);
    EXPECT_EQ(read("second.txt"), "Found Input file FAST.TXT\n"
                                  "Another conversion is writing the export file " +
                                      std::string(export_name) +
                                      ".\n"
                                      "Start again when it has ended.\n");
    EXPECT_EQ(contents("d2"), second_directory) << "the refused run changed nothing";
  }
  EXPECT_EQ(read("shared/OUT.MMF"), "an earlier export\r\n");

  const std::string rest = three_recipes.substr(half);
  ASSERT_EQ(::write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(writer);
  EXPECT_EQ(shell_status(wait_for_end(first)), 0) << read("stderr.txt");
  EXPECT_EQ(read("shared/OUT.MMF"), expected);
  EXPECT_EQ(contents("shared").size(), 2u) << "no temporary file is left";

  start({"FAST.TXT", "../shared/OUT.MMF"}, second_launch);
  EXPECT_EQ(shell_status(wait_for_end()), 0) << read("second.txt");
  EXPECT_EQ(read("shared/OUT.MMF"), expected);
}

// larder-batch IN.TXT /dev/full: the write error comes before "Finished",
// and the side files of an earlier run are kept.
TEST_F(BatchProcess, AFullDeviceAsTheExportFailsBeforeFinished) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  write_measures();
  write("IN.TXT", three_recipes);
  for (const char* name : {"QB2COL.TXT", "TEXTONLY.TXT", "ERRORS.TXT"})
    write(name, std::string("earlier ") + name + "\r\n");
  start({"IN.TXT", "/dev/full"});
  EXPECT_EQ(shell_status(wait_for_end()), 101);
  EXPECT_TRUE(read("stderr.txt").starts_with("Runtime error 101 at ")) << read("stderr.txt");
  const std::string console = three_recipes_console("IN.TXT");
  EXPECT_EQ(read("console.txt"), console.substr(0, console.find("\nFinished\n")));
  for (const char* name : {"QB2COL.TXT", "TEXTONLY.TXT", "ERRORS.TXT"})
    EXPECT_EQ(read(name), std::string("earlier ") + name + "\r\n");
  EXPECT_EQ(contents(".").size(), 7u) << "no temporary file is left";
}

// Where the file system offers no lock, the run goes on and says once that
// it is not protected from a second run.
TEST_F(BatchProcess, ARunWithoutLocksSaysSo) {
  write_measures();
  write("IN.TXT", three_recipes);
  Launch launch;
  launch.without_locks = true;
  start({"IN.TXT", "OUT.MMF"}, launch);
  ASSERT_EQ(shell_status(wait_for_end()), 0) << read("stderr.txt");
  const std::string console = three_recipes_console("IN.TXT");
  const std::size_t found_line = console.find('\n') + 1;
  EXPECT_EQ(read("console.txt"),
            console.substr(0, found_line) +
                "Running without a lock: a second run at the same time is not refused.\n" +
                console.substr(found_line));
  EXPECT_NE(read("OUT.MMF").find("Title: Milk"), std::string::npos);
}

// The files a run writes.
constexpr const char* run_outputs[] = {"OUT.MMF", "QB2COL.TXT", "TEXTONLY.TXT", "TOOLONG.TXT",
                                       "ERRORS.TXT"};

// A generated export whose console lines are many times what a pipe holds,
// so that a run whose console is not read cannot end by itself; and the
// files of a complete run of it, by name.
class StoppedRuns : public BatchProcess {
protected:
  void SetUp() override {
    BatchProcess::SetUp();
    bench::generate_export("BIG.TXT", 10'000'000);
    bench::generate_measure_table("MEASURE.TXT");
    start({"BIG.TXT", "OUT.MMF"});
    ASSERT_EQ(shell_status(wait_for_end()), 0) << read("stderr.txt");
    for (const char* name : run_outputs) {
      complete_[name] = read(name);
      fs::remove(name);
    }
  }

  // Every file the stopped run wrote ends with whole lines, the export with
  // a record's end line, and each is the start of the complete run's file.
  void expect_whole_prefixes() {
    const std::string end_line = std::string(80, '-') + "\r\n";
    const std::string exported = read("OUT.MMF");
    EXPECT_FALSE(exported.empty()) << "the run was stopped before its first recipe";
    EXPECT_LT(exported.size(), complete_["OUT.MMF"].size()) << "the run was not stopped";
    EXPECT_TRUE(exported.ends_with(end_line));
    for (const char* name : run_outputs) {
      const std::string written = fs::exists(name) ? read(name) : "";
      if (!written.empty()) {
        EXPECT_TRUE(written.ends_with("\r\n")) << name;
      }
      EXPECT_TRUE(complete_[name].starts_with(written)) << name;
    }
  }

  // Starts the run with OUT.MMF a named pipe that nobody reads, and returns
  // its read end (blocking) once the run waits to write to it; -1 when the
  // run never came to wait.
  int start_with_a_full_pipe_as_export() {
    if (::mkfifo("OUT.MMF", 0600) != 0) return -1;
    start({"BIG.TXT", "OUT.MMF"});
    const int reader = ::open("OUT.MMF", O_RDONLY | O_NONBLOCK);
    if (reader < 0) return -1;
    ::fcntl(reader, F_SETFL, 0);
    if (!wait_until([&] { return in_system_call(pid_, SYS_write, "OUT.MMF"); })) {
      ::close(reader);
      return -1;
    }
    return reader;
  }

  std::map<std::string, std::string> complete_;
};

TEST_F(StoppedRuns, ASignalStopsTheRunWhereItsFilesAreWhole) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const char* name : run_outputs) fs::remove(name);
    Launch launch;
    launch.console_to_pipe = true;
    start({"BIG.TXT", "OUT.MMF"}, launch);
    // Once converting, the run soon waits for the console to be read.
    ASSERT_NE(read_console_until("Recipe processed").find("Recipe processed"), std::string::npos);
    ::kill(pid_, signal);
    const Ending ending = wait_for_end();
    ASSERT_TRUE(ending.in_time) << "signal " << signal;
    EXPECT_EQ(ending.signal, signal) << read("stderr.txt");
    expect_whole_prefixes();
    ::close(console_);
    console_ = -1;
  }
}

// larder-batch BIG OUT | head -1: the reader goes, the run stops as for a
// signal.
TEST_F(StoppedRuns, AConsoleReaderThatGoesStopsTheRunWhereItsFilesAreWhole) {
  Launch launch;
  launch.console_to_pipe = true;
  start({"BIG.TXT", "OUT.MMF"}, launch);
  ASSERT_NE(read_console_until("Recipe processed").find("Recipe processed"), std::string::npos);
  ::close(console_);
  console_ = -1;
  const Ending ending = wait_for_end();
  ASSERT_TRUE(ending.in_time);
  EXPECT_EQ(ending.signal, SIGPIPE) << read("stderr.txt");
  expect_whole_prefixes();
}

// An export that is a named pipe whose reader has fallen behind: the stop
// comes while the run waits to write, and the reader, catching up, still
// gets every record up to the stop, whole; the run ends as stopped.
TEST_F(StoppedRuns, AStopWhileAPipeIsFullGivesItsReaderWholeRecords) {
  const int reader = start_with_a_full_pipe_as_export();
  ASSERT_GE(reader, 0);
  ::kill(pid_, SIGTERM);
  std::string exported;
  char chunk[4096];
  for (ssize_t n = 0; (n = ::read(reader, chunk, sizeof chunk)) > 0;) {
    exported.append(chunk, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(1ms); // a slow reader
  }
  ::close(reader);
  const Ending ending = wait_for_end();
  ASSERT_TRUE(ending.in_time);
  EXPECT_EQ(ending.signal, SIGTERM);
  EXPECT_EQ(read("stderr.txt"), "");
  fs::remove("OUT.MMF");
  write("OUT.MMF", exported);
  expect_whole_prefixes();
}

// A reader that takes nothing more does not hold the stop up, and the run
// still ends as stopped, not as a failed write.
TEST_F(StoppedRuns, AStopIsNotHeldUpByAPipeThatTakesNothing) {
  const int reader = start_with_a_full_pipe_as_export();
  ASSERT_GE(reader, 0);
  ::kill(pid_, SIGTERM);
  const Ending ending = wait_for_end();
  ::close(reader);
  ASSERT_TRUE(ending.in_time);
  EXPECT_EQ(ending.signal, SIGTERM);
  EXPECT_EQ(read("stderr.txt"), "");
}

// A file-size limit makes the write fail with the run-time error report and
// its code, as a full disk does, instead of ending the program without a word.
TEST_F(StoppedRuns, AFileSizeLimitIsAWriteError) {
  Launch launch;
  launch.file_size_limit = 64 * 1024;
  start({"BIG.TXT", "OUT.MMF"}, launch);
  const Ending ending = wait_for_end();
  EXPECT_EQ(shell_status(ending), 101);
  EXPECT_TRUE(read("stderr.txt").starts_with("Runtime error 101 at ")) << read("stderr.txt");
}

// A run killed at any point, the report and the renames included, leaves
// each earlier file byte for byte as it was or the complete new one; the
// next run removes what the killed ones left.
TEST_F(StoppedRuns, AKilledRunLeavesTheEarlierFilesOrTheCompleteNewOnes) {
  std::map<std::string, std::string> earlier;
  for (const char* name : run_outputs) earlier[name] = std::string("earlier ") + name + "\r\n";
  const std::string console = read("console.txt");
  std::vector<std::string> points = {"Found Input file"};
  for (std::size_t at = 0, n = 0; (at = console.find("Recipe processed ", at)) != std::string::npos;
       ++at)
    if (++n % 500 == 1) points.push_back(console.substr(at, console.find('\n', at) - at + 1));
  const std::size_t last_line = console.rfind('\n', console.size() - 2) + 1;
  points.insert(points.end(), {"\nFinished\n", console.substr(last_line)});
  for (const std::string& point : points) {
    SCOPED_TRACE(point);
    for (const auto& [name, text] : earlier) write(name, text);
    Launch launch;
    launch.console_to_pipe = true;
    start({"BIG.TXT", "OUT.MMF"}, launch);
    ASSERT_NE(read_console_until(point).find(point), std::string::npos);
    ::kill(pid_, SIGKILL);
    const Ending ending = wait_for_end();
    // Near the end, the rest of the report may fit in the console pipe.
    EXPECT_TRUE(ending.signal == SIGKILL || shell_status(ending) == 0) << shell_status(ending);
    ::close(console_);
    console_ = -1;
    for (const char* name : run_outputs) {
      const std::string left = fs::exists(name) ? read(name) : "(none)";
      EXPECT_TRUE(left == earlier[name] || left == complete_[name])
          << name << " holds " << left.size() << " bytes";
    }
  }
  start({"BIG.TXT", "OUT.MMF"});
  ASSERT_EQ(shell_status(wait_for_end()), 0) << read("stderr.txt");
  for (const auto& entry : fs::directory_iterator("."))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".larder-tmp")) << entry.path();
}

// A disk that fills up during the run (a small tmpfs where the test may
// mount one, else a file-size limit): run-time error 101, every earlier file
// as it was, and no temporary file left.
TEST_F(StoppedRuns, AFullDiskLeavesTheEarlierFiles) {
  fs::create_directory("small");
  const bool mounted = ::mount("tmpfs", "small", "tmpfs", 0, "size=2m,mode=0755") == 0;
  Launch launch;
  launch.directory = "small";
  if (!mounted) launch.file_size_limit = 2 * 1024 * 1024;
  fs::copy_file("MEASURE.TXT", "small/MEASURE.TXT");
  std::map<std::string, std::string> earlier;
  for (const char* name : run_outputs) {
    earlier[name] = std::string("earlier ") + name + "\r\n";
    write(fs::path("small") / name, earlier[name]);
  }
  start({"../BIG.TXT", "OUT.MMF"}, launch);
  const Ending ending = wait_for_end();
  std::map<std::string, std::string> left;
  for (const auto& [name, text] : contents("small"))
    if (name != "MEASURE.TXT") left[name] = text;
  if (mounted) ::umount2("small", MNT_DETACH);
  EXPECT_EQ(shell_status(ending), 101) << (mounted ? "tmpfs" : "ulimit -f");
  EXPECT_TRUE(read("stderr.txt").starts_with("Runtime error 101 at ")) << read("stderr.txt");
  EXPECT_EQ(left, earlier) << (mounted ? "tmpfs" : "ulimit -f");
}

// An endless line (as /dev/zero gives) does not hold the stop up; nothing of
// a record was written.
TEST_F(BatchProcess, ASignalStopsARunReadingAnEndlessLineAtOnce) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  write_measures();
  fs::create_symlink("/dev/zero", "ZERO.TXT");
  start({"ZERO.TXT", "OUT.MMF"});
  ASSERT_TRUE(wait_for_writing(pid_, "OUT.MMF"));
  ::kill(pid_, SIGINT);
  const Ending ending = wait_for_end();
  ASSERT_TRUE(ending.in_time);
  EXPECT_EQ(ending.signal, SIGINT);
  EXPECT_EQ(read("OUT.MMF"), "");
  EXPECT_EQ(read("QB2COL.TXT"), "");
}

// A stop while the export, a named pipe, waits to be opened by a reader ends
// the run as stopped: the export could have been created.
TEST_F(BatchProcess, AStopWhileTheExportWaitsForItsReaderIsAStop) {
  write_measures();
  write("IN.TXT", three_recipes);
  ASSERT_EQ(::mkfifo("OUT.MMF", 0600), 0);
  start({"IN.TXT", "OUT.MMF"});
  // "QB2COL.TXT" is open, so the open that lasts is the export's.
  const auto waits_in_open = [&] {
    return holds_open(pid_, temporary_of("QB2COL.TXT")) && in_system_call(pid_, SYS_openat);
  };
  ASSERT_TRUE(wait_until([&] {
    if (!waits_in_open()) return false;
    std::this_thread::sleep_for(20ms);
    return waits_in_open();
  }));
  ::kill(pid_, SIGTERM);
  const Ending ending = wait_for_end();
  ASSERT_TRUE(ending.in_time);
  EXPECT_EQ(ending.signal, SIGTERM);
  EXPECT_EQ(read("console.txt"), "Found Input file IN.TXT\n");
  EXPECT_EQ(read("stderr.txt"), "");
}

} // namespace
