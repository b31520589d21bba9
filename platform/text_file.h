// Text files of the run time, with I/O result codes.
//
// Opening reports an I/O result and never stops the program. Every later
// operation (read, write, end-of-file test, close) that fails is fatal: the
// program ends with the run-time error report and the error number as exit
// code. The location in the report is the caller's source file and line.
//
// Reading: CR LF, a lone LF and a lone CR each end a line; a byte 1Ah ends the
// file; a last line without a line end is a line. A line longer than the
// field it is read into is cut and the rest of it is skipped. Writing: every
// line ends with CR LF. Bytes are code page 437 and never re-encoded, except
// in a file opened for writing in UTF-8 (Charset::utf8), where this layer
// encodes every byte from 80h as it is written.
#pragma once

#include "platform/short_string.h"
#include "platform/written_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace platform {

// I/O result codes, as the DOS run time numbers them.
enum : int {
  io_ok = 0,
  io_file_not_found = 2,
  io_path_not_found = 3,
  io_too_many_open_files = 4,
  io_access_denied = 5,
  io_invalid_handle = 6,
  io_lock_violation = 33, // the file is being written by another program (an open's only)
  io_disk_read_error = 100,
  io_disk_write_error = 101,
  io_file_not_open = 103,
  io_not_open_for_input = 104,
  io_not_open_for_output = 105,
};

// What a file written holds: the program's own code page 437 bytes, or the
// same text in UTF-8 (each byte 80h-FFh as the character code page 437 gives
// it; bytes below 80h, tabs included, as they are).
enum class Charset { cp437, utf8 };

struct TextFile {
  enum class Mode { closed, reading, writing };
  Mode mode = Mode::closed;
  int fd = -1;
  std::string name;                 // the DOS name it was opened by
  std::size_t pos = 0;              // next unread byte in buf (reading)
  std::size_t fill = 0;             // bytes held in buf
  bool at_end = false;              // no more bytes will be read from fd (reading)
  bool ctrl_z = false;              // a 1Ah was met: nothing after it is read
  Charset charset = Charset::cp437; // what is written (writing)
  WrittenFile place;                // where it goes when it is done (writing)
  static constexpr std::size_t buffer_size = 64 * 1024;
  std::unique_ptr<char[]> buf;
  // Reading: a bit for every byte of buf that is CR, LF or 1Ah, found by one
  // scan of each block read (bit i % 64 of word i / 64 for buf[i]), and two
  // words of 0 after the last.
  std::unique_ptr<std::uint64_t[]> line_stops;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();
};

using Location = std::source_location;

// Open for reading from the first line / for writing, the text written in
// the charset. Return the I/O result (0 on success); a failure leaves the
// file closed. A file written replaces the file of its name when it is
// committed or closed, or when the program ends by exit_program or a stop
// (platform/written_file.h: a name of the program's own leads through no
// link; one of the user's as far as the rules allow; a file that may not be
// replaced is emptied at the open and written in place). A run-time error,
// or a file let go otherwise, leaves the earlier file as it was.
int open_read(TextFile& file, std::string_view dos_name);
int open_write(TextFile& file, std::string_view dos_name, Charset charset = Charset::cp437,
               NameFrom from = NameFrom::program);

// Reads one line into a field of max bytes; returns its length.
int read_line(TextFile& file, char* field, int max, Location at = Location::current());
template <int N> void read_line(TextFile& file, Str<N>& line, Location at = Location::current()) {
  line.len = static_cast<std::uint8_t>(read_line(file, line.data, N, at));
}
bool at_eof(TextFile& file, Location at = Location::current());
// at_eof, then read_line unless at the end, in one call: the line's length,
// or -1 (nothing read) at the end of the file.
int read_next_line(TextFile& file, char* field, int max, Location at = Location::current());
template <int N>
bool read_next_line(TextFile& file, Str<N>& line, Location at = Location::current()) {
  const int length = read_next_line(file, line.data, N, at);
  if (length < 0) return false;
  line.len = static_cast<std::uint8_t>(length);
  return true;
}

void write(TextFile& file, std::string_view text, Location at = Location::current());
void write_line(TextFile& file, std::string_view text, Location at = Location::current());

// line_room where the usual case fails: the file must be open for writing.
char* line_room_otherwise(TextFile& file, Location at);

// Room at the end of the buffer for a line of up to max_length bytes and its
// end, to format the line in place; null where the buffer lacks it or the
// file is written in UTF-8. end_line_in_room(file, end) then ends the line.
// Inline: they run once a line written.
inline char* line_room(TextFile& file, std::size_t max_length, Location at = Location::current()) {
  if (file.mode == TextFile::Mode::writing && file.charset == Charset::cp437 &&
      max_length + 2 <= TextFile::buffer_size - file.fill)
    return file.buf.get() + file.fill;
  return line_room_otherwise(file, at);
}
// Ends a line formatted in the room: CR LF after it; gives where they end.
inline char* put_line_end(char* end) {
  end[0] = '\r';
  end[1] = '\n';
  return end + 2;
}
// Takes the lines formatted in the room, each with its end, up to end.
inline void take_lines_in_room(TextFile& file, char* end) {
  file.fill = static_cast<std::size_t>(end - file.buf.get());
}
inline void end_line_in_room(TextFile& file, char* end) {
  take_lines_in_room(file, put_line_end(end));
}
// line_room for count lines (at least one) of up to max_length bytes and
// their ends, to format them in place one after another.
inline char* lines_room(TextFile& file, std::size_t count, std::size_t max_length,
                        Location at = Location::current()) {
  return line_room(file, count * (max_length + 2) - 2, at);
}

// write_line of a short string: its whole field is copied (a copy of fixed
// size, never a call) where the buffer has the room.
template <int N>
void write_line(TextFile& file, const Str<N>& text, Location at = Location::current()) {
  if (char* const out = line_room(file, N, at)) {
    end_line_in_room(file, put_whole(text, out));
    return;
  }
  write_line(file, text.view(), at);
}

// A line formatted straight into the buffer: format(out) writes at most
// max_length bytes from out and returns where they end. Without the room, the
// line is formatted aside and written by write_line: the same bytes.
template <std::size_t max_length, typename Format>
void write_line_formatted(TextFile& file, Format format, Location at = Location::current()) {
  if (char* const out = line_room(file, max_length, at)) {
    end_line_in_room(file, format(out));
    return;
  }
  char aside[max_length];
  write_line(file, std::string_view(aside, static_cast<std::size_t>(format(aside) - aside)), at);
}

// Writes out what the file holds in its buffer (output is buffered in large
// blocks; every way out of the program writes it out too).
void flush(TextFile& file, Location at = Location::current());

// Writes out what the file holds and puts it under its name, replacing the
// earlier file; the file stays open. A failure of either is a write error.
void commit(TextFile& file, Location at = Location::current());

// Commits (a file open for writing) and closes the file.
void close(TextFile& file, Location at = Location::current());

// Closes a file open for writing without putting it under its name: the
// earlier file stays as it was (a file written in place keeps what it was
// given). Nothing is written out.
void discard(TextFile& file);

// Ends the program with "Runtime error N at FILE:LINE." on standard error and
// exit code N, after the host has been restored.
[[noreturn]] void run_time_error(int code, Location at = Location::current());

// Writes out what every file open for writing still buffers and puts it
// under its name; one that cannot be written out keeps its earlier file
// (errors are ignored: the program is ending). Called on every way out of a
// program but a run-time error.
void flush_open_files();

// The I/O result for a host errno value, for reading or for writing.
int io_result_from_errno(int err, bool writing);

} // namespace platform
