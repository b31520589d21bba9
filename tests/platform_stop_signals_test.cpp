// A stop asked for by a signal: only a flag while the scope lives, the signals
// as they were after it, the reader giving no more bytes, and the end that
// writes out what is held.
#include "platform/stop_signals.h"

#include "platform/console.h"
#include "platform/scripted/harness.h"
#include "platform/text_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class StopSignals : public test_support::InTempDir {};

volatile std::sig_atomic_t seen_by_own_handler = 0;
extern "C" void own_handler(int signal) {
  seen_by_own_handler = signal;
}

TEST_F(StopSignals, EachSignalOnlyAsksForAStopWhileTheScopeLivesAndActsAsBeforeAfterIt) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction own = {};
    own.sa_handler = own_handler;
    sigemptyset(&own.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(sigaction(signal, &own, &before), 0);
    {
      const StopOnSignals scope;
      EXPECT_FALSE(stop_requested()) << signal;
      seen_by_own_handler = 0;
      ::raise(signal);
      EXPECT_TRUE(stop_requested()) << signal;
      EXPECT_EQ(seen_by_own_handler, 0) << signal;
    }
    EXPECT_FALSE(stop_requested()) << "the stop belongs to the scope";
    ::raise(signal);
    EXPECT_EQ(seen_by_own_handler, signal) << "the handler from before is back";
    sigaction(signal, &before, nullptr);
  }
}

// A line that never ends (as /dev/zero gives) ends once a stop is asked
// for, however long it has been read.
TEST_F(StopSignals, TheReaderGivesNoMoreBytesOnceAStopIsAskedFor) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  fs::create_symlink("/dev/zero", "ZERO.TXT");
  const auto result = scripted::run([] {
    TextFile endless;
    ASSERT_EQ(open_read(endless, "ZERO.TXT"), io_ok);
    const StopOnSignals scope;
    std::thread interrupter([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::kill(::getpid(), SIGINT);
    });
    Str<80> line;
    read_line(endless, line);
    interrupter.join();
    EXPECT_EQ(line.length(), 80) << "a line of NUL bytes, cut to its field";
    EXPECT_TRUE(at_eof(endless));
    close(endless);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
}

TEST_F(StopSignals, TheEndWritesOutFilesAndConsoleLinesAndReportsTheSignal) {
  const auto result = scripted::run([] {
    console::use_standard_output();
    TextFile out;
    ASSERT_EQ(open_write(out, "OUT.TXT"), io_ok);
    write_line(out, "a whole record");
    console::write_line("Recipe processed 1");
    const StopOnSignals scope;
    ::raise(SIGTERM);
    end_for_stop();
  });
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  EXPECT_EQ(result.standard_output, "Recipe processed 1\n");
  EXPECT_EQ(read("OUT.TXT"), "a whole record\r\n");
}

} // namespace
} // namespace platform
