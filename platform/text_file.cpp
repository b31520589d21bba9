#include "platform/text_file.h"

#include "platform/dos.h"
#include "platform/host.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char ctrl_z = 0x1A;

// The bytes that stop a line: CR, LF and the end-of-file byte.
constexpr auto ends_line = [] {
  std::array<bool, 256> table{};
  table['\r'] = table['\n'] = table[ctrl_z] = true;
  return table;
}();

// Files open for writing, flushed when the program ends on a run-time error so
// that what was written before the failure reaches the disk. The list is never
// destroyed: file variables with static storage are released at program exit,
// after any function-local static would be gone.
std::vector<TextFile*>& open_for_output() {
  static auto* const files = new std::vector<TextFile*>;
  return *files;
}

bool fill_buffer(TextFile& file) {
  file.pos = 0;
  file.fill = 0;
  if (file.at_end) return false;
  for (;;) {
    const ssize_t n = ::read(file.fd, file.buf, TextFile::buffer_size);
    if (n > 0) {
      file.fill = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    file.at_end = true;
    if (n < 0) return false; // reported by the caller through errno
    return false;
  }
}

// True when the next byte exists (filling the buffer as needed). A read
// failure is fatal.
bool next_byte_ready(TextFile& file, Location at) {
  if (file.ctrl_z) return false;
  if (file.pos < file.fill) return true;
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

bool flush(TextFile& file) {
  std::size_t done = 0;
  while (done < file.fill) {
    const ssize_t n = ::write(file.fd, file.buf + done, file.fill - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  file.fill = 0;
  return true;
}

void release(TextFile& file) {
  std::erase(open_for_output(), &file);
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  delete[] file.buf;
  file.buf = nullptr;
  file.mode = TextFile::Mode::closed;
  file.pos = file.fill = 0;
  file.at_end = file.ctrl_z = false;
}

int open_file(TextFile& file, std::string_view dos_name, TextFile::Mode mode) {
  release(file);
  const bool writing = mode == TextFile::Mode::writing;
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
  file.buf = new char[TextFile::buffer_size];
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

int open_write(TextFile& file, std::string_view dos_name) {
  return open_file(file, dos_name, TextFile::Mode::writing);
}

int read_line(TextFile& file, char* field, int max, Location at) {
  require(file, TextFile::Mode::reading, at);
  int stored = 0;
  while (next_byte_ready(file, at)) {
    const char* start = file.buf + file.pos;
    const std::size_t avail = file.fill - file.pos;
    // Find the next line end or end-of-file byte in what is buffered.
    std::size_t n = 0;
    while (n < avail && !ends_line[static_cast<unsigned char>(start[n])]) ++n;
    const int take = std::min<int>(static_cast<int>(n), max - stored);
    std::memcpy(field + stored, start, static_cast<std::size_t>(take));
    stored += take;
    file.pos += n;
    if (n == avail) continue; // the line goes on in the next buffer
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
  while (!text.empty()) {
    if (file.fill == TextFile::buffer_size && !flush(file))
      run_time_error(io_result_from_errno(errno, true), at);
    const std::size_t n = std::min(text.size(), TextFile::buffer_size - file.fill);
    std::memcpy(file.buf + file.fill, text.data(), n);
    file.fill += n;
    text.remove_prefix(n);
  }
}

void write_line(TextFile& file, std::string_view text, Location at) {
  write(file, text, at);
  write(file, "\r\n", at);
}

void close(TextFile& file, Location at) {
  if (file.mode == TextFile::Mode::closed) run_time_error(io_file_not_open, at);
  if (file.mode == TextFile::Mode::writing && !flush(file)) {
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
  for (TextFile* file : open_for_output()) flush(*file);
}

void run_time_error(int code, Location at) {
  flush_open_files();
  host::restore();
  const std::string report = "Runtime error " + std::to_string(code) + " at " + at.file_name() +
                             ":" + std::to_string(at.line()) + ".\n";
  host::write_standard_error(report);
  host::leave(code);
}

} // namespace platform
