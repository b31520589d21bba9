#include "tests/plain/plain_line_reader.h"

#include "platform/console.h"
#include "platform/stop_signals.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace plain {

namespace {

constexpr char ctrl_z = 0x1A;
constexpr std::size_t buffer_size = platform::TextFile::buffer_size;

// Whether a read of fd would wait, nothing having come yet (a pipe, a
// terminal); a file on disk never does.
bool read_would_wait(int fd) {
  pollfd input{fd, POLLIN, 0};
  return ::poll(&input, 1, 0) == 0;
}

} // namespace

LineReader::LineReader(platform::TextFile& file)
    : file_(file), buffer_(std::make_unique<char[]>(buffer_size)) {
  if (file.mode != platform::TextFile::Mode::reading) return; // next_line reports it
  for (; file.pos < file.fill; ++file.pos) buffer_[fill_++] = file.buf[file.pos];
  at_end_ = file.at_end;
  ctrl_z_ = file.ctrl_z;
}

bool LineReader::refill(platform::Location at) {
  pos_ = 0;
  fill_ = 0;
  if (at_end_ || platform::stop_requested()) return false;
  for (;;) {
    // The console lines held so far are seen while the program waits.
    if (read_would_wait(file_.fd)) platform::console::flush(at);
    const ssize_t n = ::read(file_.fd, buffer_.get(), buffer_size);
    if (n > 0) {
      fill_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) {
      if (platform::stop_requested()) return false; // a stop, not a failure
      continue;
    }
    at_end_ = true;
    if (n < 0) platform::run_time_error(platform::io_result_from_errno(errno, false), at);
    return false;
  }
}

bool LineReader::byte_ready(platform::Location at) {
  if (ctrl_z_) return false;
  return pos_ < fill_ || refill(at);
}

int LineReader::next_line(char* field, int max, platform::Location at) {
  if (file_.mode == platform::TextFile::Mode::closed)
    platform::run_time_error(platform::io_file_not_open, at);
  if (file_.mode != platform::TextFile::Mode::reading)
    platform::run_time_error(platform::io_not_open_for_input, at);

  if (!byte_ready(at)) return -1;
  if (buffer_[pos_] == ctrl_z) {
    ctrl_z_ = true;
    return -1;
  }
  int stored = 0;
  while (byte_ready(at)) {
    const char byte = buffer_[pos_];
    if (byte == ctrl_z) { // ends the line and the text; it is never taken
      ctrl_z_ = true;
      break;
    }
    ++pos_;
    if (byte == '\n') break;
    if (byte == '\r') {
      // CR LF is one line end, even when the LF comes in the next read.
      if (byte_ready(at) && buffer_[pos_] == '\n') ++pos_;
      break;
    }
    if (stored < max) field[stored++] = byte;
  }
  return stored;
}

} // namespace plain
