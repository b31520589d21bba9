#include "platform/text_file.h"

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/file_descriptor.h"
#include "platform/host.h"
#include "platform/internal.h"
#include "platform/stop_signals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char ctrl_z = 0x1A;

// Files open for writing, flushed when the program ends on a run-time error so
// that what was written before the failure reaches the disk. The list is never
// destroyed: file variables with static storage are released at program exit,
// after any function-local static would be gone.
std::vector<TextFile*>& open_for_output() {
  static auto* const files = new std::vector<TextFile*>;
  return *files;
}

// Line feeds are found by a block scan of the buffer, whose result is kept
// until the reader passes it.
void find_next_lf(TextFile& file) {
  const void* lf = std::memchr(file.buf.get() + file.pos, '\n', file.fill - file.pos);
  file.next_lf =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - file.buf.get()) : file.fill;
}

// The number of bytes from pos up to the next line end or 1Ah in what is
// buffered. CR and 1Ah are looked for only before the next line feed, and a
// search stops at the first one found, so that a file of CR line ends, or of
// no line ends, is still read in one pass.
std::size_t line_span(TextFile& file) {
  const char* const start = file.buf.get() + file.pos;
  if (file.next_lf < file.pos) find_next_lf(file);
  std::size_t span = file.next_lf - file.pos;
  if (const void* cr = std::memchr(start, '\r', span))
    span = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
  if (const void* z = std::memchr(start, ctrl_z, span))
    span = static_cast<std::size_t>(static_cast<const char*>(z) - start);
  return span;
}

bool fill_buffer(TextFile& file) {
  file.pos = 0;
  file.fill = 0;
  file.next_lf = 0;
  if (file.at_end) return false;
  for (;;) {
    const ssize_t n = ::read(file.fd, file.buf.get(), TextFile::buffer_size);
    if (n > 0) {
      file.fill = static_cast<std::size_t>(n);
      find_next_lf(file);
      return true;
    }
    if (n < 0 && errno == EINTR) {
      if (!stop_requested()) continue;
      errno = 0; // a stop, not a failure
      return false;
    }
    file.at_end = true;
    if (n < 0) return false; // reported by the caller through errno
    return false;
  }
}

// True when the next byte exists (filling the buffer as needed). A read
// failure is fatal. Once a stop is asked for nothing more is read, so that
// no line, however long, holds the stop up.
bool next_byte_ready(TextFile& file, Location at) {
  if (file.ctrl_z) return false;
  if (file.pos < file.fill) return true;
  if (stop_requested()) return false;
  errno = 0;
  if (fill_buffer(file)) return true;
  if (errno != 0) run_time_error(io_result_from_errno(errno, false), at);
  return false;
}

void require(TextFile& file, TextFile::Mode mode, Location at) {
  if (file.mode == TextFile::Mode::closed) run_time_error(io_file_not_open, at);
  if (file.mode != mode)
    run_time_error(mode == TextFile::Mode::reading ? io_not_open_for_input : io_not_open_for_output,
                   at);
}

bool write_out_buffer(TextFile& file) {
  if (!write_all(file.fd, std::string_view(file.buf.get(), file.fill))) return false;
  file.fill = 0;
  return true;
}

// Copies the bytes into the buffer, writing it out whenever it is full.
void append(TextFile& file, std::string_view bytes, Location at) {
  if (bytes.size() <= TextFile::buffer_size - file.fill) { // the usual case: room for all
    std::copy(bytes.begin(), bytes.end(), file.buf.get() + file.fill);
    file.fill += bytes.size();
    return;
  }
  while (!bytes.empty()) {
    if (file.fill == TextFile::buffer_size && !write_out_buffer(file))
      run_time_error(io_result_from_errno(errno, true), at);
    const std::size_t n = std::min(bytes.size(), TextFile::buffer_size - file.fill);
    std::memcpy(file.buf.get() + file.fill, bytes.data(), n);
    file.fill += n;
    bytes.remove_prefix(n);
  }
}

// Appends text in the file's charset. In UTF-8, runs of bytes below 80h go
// as they are, and each other byte as its character's two or three bytes.
void append_text(TextFile& file, std::string_view text, Location at) {
  if (file.charset == Charset::cp437) {
    append(file, text, at);
    return;
  }
  for (;;) {
    const auto high = std::find_if(text.begin(), text.end(), [](char byte) {
      return static_cast<std::uint8_t>(byte) >= 0x80;
    });
    const auto ascii = static_cast<std::size_t>(high - text.begin());
    append(file, text.substr(0, ascii), at);
    if (ascii == text.size()) return;
    append(file, cp437_to_utf8(static_cast<std::uint8_t>(text[ascii])), at);
    text.remove_prefix(ascii + 1);
  }
}

void release(TextFile& file) {
  std::erase(open_for_output(), &file);
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.buf.reset();
  file.mode = TextFile::Mode::closed;
  file.pos = file.fill = file.next_lf = 0;
  file.at_end = file.ctrl_z = false;
  file.charset = Charset::cp437;
}

int open_file(TextFile& file, std::string_view dos_name, TextFile::Mode mode) {
  release(file);
  const bool writing = mode == TextFile::Mode::writing;
  // A file-size limit (ulimit -f) then fails a write with EFBIG, reported as
  // a full disk is, instead of ending the program without a word.
  if (writing) std::signal(SIGXFSZ, SIG_IGN);
  std::string host_path;
  if (const int err = resolve_path(dos_name, writing, host_path); err != 0) return err;
  const int fd = writing ? ::open(host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                         : ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return io_result_from_errno(errno, writing);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return io_access_denied; // DOS refuses to open a directory as a file
  }
  file.fd = fd;
  file.mode = mode;
  file.name = dos_name;
  file.buf = std::make_unique_for_overwrite<char[]>(TextFile::buffer_size);
  if (writing) open_for_output().push_back(&file);
  return io_ok;
}

} // namespace

TextFile::~TextFile() {
  release(*this);
}

int io_result_from_errno(int err, bool writing) {
  switch (err) {
  case ENOENT: return io_file_not_found;
  case ENOTDIR:
  case ENAMETOOLONG:
  case ELOOP: return io_path_not_found;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
  case EEXIST:
  case ETXTBSY: return io_access_denied;
  case EMFILE:
  case ENFILE: return io_too_many_open_files;
  case EBADF: return io_invalid_handle;
  case ENOSPC:
  case EDQUOT:
  case EFBIG: return io_disk_write_error;
  default: return writing ? io_disk_write_error : io_disk_read_error;
  }
}

int open_read(TextFile& file, std::string_view dos_name) {
  return open_file(file, dos_name, TextFile::Mode::reading);
}

int open_write(TextFile& file, std::string_view dos_name, Charset charset) {
  const int result = open_file(file, dos_name, TextFile::Mode::writing);
  if (result == io_ok) file.charset = charset;
  return result;
}

int read_line(TextFile& file, char* field, int max, Location at) {
  require(file, TextFile::Mode::reading, at);
  int stored = 0;
  while (next_byte_ready(file, at)) {
    const std::size_t span = line_span(file);
    const int take = std::min<int>(static_cast<int>(span), max - stored);
    std::memcpy(field + stored, file.buf.get() + file.pos, static_cast<std::size_t>(take));
    stored += take;
    file.pos += span;
    if (file.pos == file.fill) continue; // the line goes on in the next buffer
    const char end = file.buf[file.pos];
    if (end == ctrl_z) {
      file.ctrl_z = true;
      break;
    }
    ++file.pos;
    if (end == '\r' && next_byte_ready(file, at) && file.buf[file.pos] == '\n') ++file.pos;
    break;
  }
  return stored;
}

bool at_eof(TextFile& file, Location at) {
  require(file, TextFile::Mode::reading, at);
  if (!next_byte_ready(file, at)) return true;
  if (file.buf[file.pos] == ctrl_z) {
    file.ctrl_z = true;
    return true;
  }
  return false;
}

void write(TextFile& file, std::string_view text, Location at) {
  require(file, TextFile::Mode::writing, at);
  append_text(file, text, at);
}

void write_line(TextFile& file, std::string_view text, Location at) {
  require(file, TextFile::Mode::writing, at);
  append_text(file, text, at);
  append(file, "\r\n", at);
}

void flush(TextFile& file, Location at) {
  require(file, TextFile::Mode::writing, at);
  if (!write_out_buffer(file)) run_time_error(io_result_from_errno(errno, true), at);
}

void close(TextFile& file, Location at) {
  if (file.mode == TextFile::Mode::closed) run_time_error(io_file_not_open, at);
  if (file.mode == TextFile::Mode::writing && !write_out_buffer(file)) {
    const int code = io_result_from_errno(errno, true);
    release(file);
    run_time_error(code, at);
  }
  const bool closed = ::close(file.fd) == 0;
  const int err = errno;
  file.fd = -1;
  release(file);
  if (!closed && err != EINTR) run_time_error(io_result_from_errno(err, true), at);
}

void flush_open_files() {
  for (TextFile* file : open_for_output()) write_out_buffer(*file);
}

void run_time_error(int code, Location at) {
  flush_open_files();
  write_out_standard_output(); // a failure there is not reported over this one
  host::restore();
  const std::string report = "Runtime error " + std::to_string(code) + " at " + at.file_name() +
                             ":" + std::to_string(at.line()) + ".\n";
  host::write_standard_error(report);
  host::leave(code);
}

} // namespace platform
