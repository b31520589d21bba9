// The plain engine's reader of text lines. It reads a file that
// platform::open_read opened straight from its descriptor into a buffer of
// its own and takes the lines from it one byte at a time, with the line rules
// of platform/text_file.h: CR LF, a lone LF and a lone CR each end a line; a
// byte 1Ah ends the file and nothing after it is read; a last line without a
// line end is a line, and a file that ends in a line end has no empty line
// after it. A line longer than the field it is read into is cut and the rest
// of it is skipped.
//
// As the platform's reader does, it gives no more bytes once a stop is asked
// for (platform/stop_signals.h), so that a stop cuts even an endless line
// short; writes out the console lines held for standard output before a read
// that would wait (a pipe); and ends the program with the run-time error of a
// failing read (100, or the I/O result of its errno) at the caller's line.
#pragma once

#include "platform/short_string.h"
#include "platform/text_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plain {

class LineReader {
public:
  // Bytes that the platform's reader already holds for the file come first.
  explicit LineReader(platform::TextFile& file);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads the next line into a field of max bytes: its length, or -1 when no
  // line is left (nothing is read then). The file must be open for reading:
  // else run-time error 103 (closed) or 104 (open for writing).
  int next_line(char* field, int max, platform::Location at = platform::Location::current());
  template <int N>
  bool next_line(platform::Str<N>& line, platform::Location at = platform::Location::current()) {
    const int length = next_line(line.data, N, at);
    if (length < 0) return false;
    line.len = static_cast<std::uint8_t>(length);
    return true;
  }

private:
  // Whether a byte is there to take, reading more when the buffer is used up.
  bool byte_ready(platform::Location at);
  bool refill(platform::Location at);

  platform::TextFile& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;  // the next byte to take
  std::size_t fill_ = 0; // the bytes the buffer holds
  bool at_end_ = false;  // the descriptor has no more bytes to give
  bool ctrl_z_ = false;  // a 1Ah was met: the text has ended
};

} // namespace plain
