#include "platform/text_file.h"

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/file_descriptor.h"
#include "platform/host.h"
#include "platform/internal.h"
#include "platform/stop_signals.h"
#include "platform/written_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define LARDER_AVX2_STOPS 1
#include <immintrin.h>
#else
#define LARDER_AVX2_STOPS 0
#endif

namespace platform {

namespace {

constexpr char ctrl_z = 0x1A;

// The field most lines are read into: 80 columns.
constexpr int line_field = 80;

// Files open for writing, flushed when the program ends on a run-time error so
// that what was written before the failure reaches the disk. The list is never
// destroyed: file variables with static storage are released at program exit,
// after any function-local static would be gone.
std::vector<TextFile*>& open_for_output() {
  static auto* const files = new std::vector<TextFile*>;
  return *files;
}

// The bit of a stop byte: CR, LF or 1Ah.
constexpr std::uint64_t stop_bit(char c) {
  return c == '\r' || c == '\n' || c == ctrl_z ? 1 : 0;
}

// A byte is a stop where it is CR, or where it is LF or 1Ah: those two, and
// no other byte, give 1Ah with bit 4 set.
static_assert(('\n' | 0x10) == ctrl_z && (ctrl_z | 0x10) == ctrl_z);

// The stop bits of the 64 bytes from bytes on.
std::uint64_t stops_of_block(const char* bytes) {
#if defined(__SSE2__)
  std::uint64_t stops = 0;
  for (int chunk = 0; chunk < 4; ++chunk) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * chunk));
    const __m128i hits =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                     _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x10)), _mm_set1_epi8(ctrl_z)));
    stops |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
             << (16 * chunk);
  }
  return stops;
#else
  std::uint64_t stops = 0;
  for (int i = 0; i < 64; ++i) stops |= stop_bit(bytes[i]) << i;
  return stops;
#endif
}

#if LARDER_AVX2_STOPS
// The stop bits of the 32 bytes from bytes on, with AVX2.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t
stops_of_half_block(const char* bytes) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i hits = _mm256_or_si256(
      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')),
      _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x10)), _mm256_set1_epi8(ctrl_z)));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

// The stop words of whole blocks, 32 bytes a step.
__attribute__((target("avx2"))) void mark_blocks_by_avx2(const char* bytes, std::uint64_t* stops,
                                                         std::size_t blocks) {
  for (std::size_t block = 0; block < blocks; ++block) {
    const char* at = bytes + 64 * block;
    stops[block] = stops_of_half_block(at) | std::uint64_t{stops_of_half_block(at + 32)} << 32;
  }
}
#endif

} // namespace

void mark_stops(const char* bytes, std::uint64_t* stops, std::size_t blocks, LineWalk walk) {
#if LARDER_AVX2_STOPS
  if (walk == LineWalk::vectors) {
    mark_blocks_by_avx2(bytes, stops, blocks);
    return;
  }
#endif
  for (std::size_t block = 0; block < blocks; ++block)
    stops[block] = stops_of_block(bytes + 64 * block);
}

namespace {

// Marks the stop bytes of what the buffer holds, 64 bytes at a time. The two
// words after the last are cleared, for line_span's window.
void scan_for_stops(TextFile& file) {
  const std::size_t whole = file.fill / 64;
  mark_stops(file.buf.get(), file.line_stops.get(), whole, line_walk());
  std::size_t used = whole;
  if (const std::size_t rest = file.fill % 64; rest != 0) {
    std::uint64_t stops = 0;
    for (std::size_t i = 0; i < rest; ++i) stops |= stop_bit(file.buf[64 * whole + i]) << i;
    file.line_stops[used++] = stops;
  }
  file.line_stops[used] = file.line_stops[used + 1] = 0;
}

// The stop bits of the bytes from pos on: at least 56 of them, with 0 above.
// On a little-endian host the stop words, read as bytes, are one string of
// bits in buffer order, so the byte that holds pos's bit starts the window.
std::uint64_t stops_at(const TextFile& file, std::size_t pos) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t bits;
    std::memcpy(&bits, reinterpret_cast<const unsigned char*>(file.line_stops.get()) + pos / 8,
                sizeof bits);
    return bits >> (pos % 8);
  } else {
    const std::uint64_t* word = &file.line_stops[pos / 64];
    const auto bit = static_cast<unsigned>(pos % 64);
    return word[0] >> bit | (word[1] << 1) << (63 - bit);
  }
}

// The span of a line longer than the window: word by word from the one after
// pos's word (the window had no stop up to there).
[[gnu::noinline]] std::size_t long_line_span(const TextFile& file) {
  const std::size_t words = (file.fill + 63) / 64;
  for (std::size_t word = file.pos / 64 + 1; word < words; ++word)
    if (const std::uint64_t stops = file.line_stops[word]; stops != 0)
      return 64 * word + static_cast<std::size_t>(std::countr_zero(stops)) - file.pos;
  return file.fill - file.pos;
}

// The number of bytes from pos up to the next line end or 1Ah, when that is
// within the window of two reads of the stop bits (a line of up to 111 bytes;
// no branch on its length), else no_span.
constexpr std::size_t no_span = SIZE_MAX;
[[gnu::always_inline]] inline std::size_t span_in_window(const TextFile& file) {
  constexpr int near_bits = 56;
  const std::uint64_t near = stops_at(file, file.pos) & ((std::uint64_t{1} << near_bits) - 1);
  const std::uint64_t far = stops_at(file, file.pos + near_bits);
  if ((near | far) == 0) return no_span;
  const int in_near = std::countr_zero(near); // 64 when near is 0
  return static_cast<std::size_t>(in_near < 64 ? in_near : near_bits + std::countr_zero(far));
}

// The number of bytes from pos up to the next line end or 1Ah in what is
// buffered: from the window, or word by word after it. Inline: it runs once
// a line.
[[gnu::always_inline]] inline std::size_t line_span(const TextFile& file) {
  const std::size_t span = span_in_window(file);
  return span != no_span ? span : long_line_span(file);
}

// Whether a read of fd would wait, nothing having come yet (a pipe, a named
// pipe, a terminal); a file on disk never does.
bool read_would_wait(int fd) {
  pollfd input{fd, POLLIN, 0};
  return ::poll(&input, 1, 0) == 0;
}

bool fill_buffer(TextFile& file) {
  file.pos = 0;
  file.fill = 0;
  if (file.at_end) return false;
  for (;;) {
    // The console lines held so far are seen while the program waits.
    if (read_would_wait(file.fd)) write_out_standard_output_or_fail();
    const ssize_t n = ::read(file.fd, file.buf.get(), TextFile::buffer_size);
    if (n > 0) {
      file.fill = static_cast<std::size_t>(n);
      scan_for_stops(file);
      return true;
    }
    if (n < 0 && errno == EINTR) {
      if (!stop_requested()) continue;
      errno = 0; // a stop, not a failure
      return false;
    }
    file.at_end = true;
    return false; // a failure is reported by the caller through errno
  }
}

// Fills the emptied buffer: true when it then holds a byte. A read failure
// is fatal. Once a stop is asked for nothing more is read, so that no line,
// however long, holds the stop up.
[[gnu::noinline]] bool refill(TextFile& file, Location at) {
  if (stop_requested()) return false;
  errno = 0;
  if (fill_buffer(file)) return true;
  if (errno != 0) run_time_error(io_result_from_errno(errno, false), at);
  return false;
}

// True when the next byte exists (filling the buffer as needed). Inlined:
// it runs once or twice per line read.
[[gnu::always_inline]] inline bool next_byte_ready(TextFile& file, Location at) {
  if (file.ctrl_z) return false;
  return file.pos < file.fill || refill(file, at);
}

void require(TextFile& file, TextFile::Mode mode, Location at) {
  if (file.mode == TextFile::Mode::closed) run_time_error(io_file_not_open, at);
  if (file.mode != mode)
    run_time_error(mode == TextFile::Mode::reading ? io_not_open_for_input : io_not_open_for_output,
                   at);
}

bool write_out_buffer(TextFile& file) {
  if (file.place.empty_first) {
    if (::ftruncate(file.fd, 0) != 0) return false;
    file.place.empty_first = false;
  }
  if (!write_all(file.fd, std::string_view(file.buf.get(), file.fill))) return false;
  file.fill = 0;
  return true;
}

// A write that fails once a stop is asked for (a pipe's reader took nothing
// in the stop's time, or went away) ends the program as stopped, not as a
// write error.
[[noreturn]] void write_failed(int error, Location at) {
  if (stop_requested()) end_for_stop();
  run_time_error(io_result_from_errno(error, true), at);
}

// Copies the bytes into the buffer, writing it out whenever it is full.
void append(TextFile& file, std::string_view bytes, Location at) {
  if (bytes.size() <= TextFile::buffer_size - file.fill) { // the usual case: room for all
    std::copy(bytes.begin(), bytes.end(), file.buf.get() + file.fill);
    file.fill += bytes.size();
    return;
  }
  while (!bytes.empty()) {
    if (file.fill == TextFile::buffer_size && !write_out_buffer(file)) write_failed(errno, at);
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

// A file written under a temporary name that is let go before it was put in
// place leaves its earlier file as it was.
void release(TextFile& file) {
  std::erase(open_for_output(), &file);
  let_go(file.place);
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  file.buf.reset();
  file.line_stops.reset();
  file.mode = TextFile::Mode::closed;
  file.pos = file.fill = 0;
  file.at_end = file.ctrl_z = false;
  file.charset = Charset::cp437;
}

// The host file of the name, opened for reading.
int open_for_reading(std::string_view dos_name, int& fd) {
  std::string host_path;
  if (const int err = resolve_path(dos_name, false, host_path); err != 0) return err;
  fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return io_result_from_errno(errno, false);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return io_access_denied; // DOS refuses to open a directory as a file
  }
  return io_ok;
}

int open_file(TextFile& file, std::string_view dos_name, TextFile::Mode mode, NameFrom from) {
  release(file);
  const bool writing = mode == TextFile::Mode::writing;
  // A file-size limit (ulimit -f) then fails a write with EFBIG, reported as
  // a full disk is, instead of ending the program without a word.
  if (writing) std::signal(SIGXFSZ, SIG_IGN);
  int fd = -1;
  if (const int result =
          writing ? open_written(dos_name, from, file.place, fd) : open_for_reading(dos_name, fd);
      result != io_ok) {
    let_go(file.place);
    return result;
  }
  file.fd = fd;
  file.mode = mode;
  file.name = dos_name;
  file.buf = std::make_unique_for_overwrite<char[]>(TextFile::buffer_size);
  if (writing)
    open_for_output().push_back(&file);
  else
    file.line_stops =
        std::make_unique_for_overwrite<std::uint64_t[]>(TextFile::buffer_size / 64 + 2);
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
  return open_file(file, dos_name, TextFile::Mode::reading, NameFrom::program);
}

int open_write(TextFile& file, std::string_view dos_name, Charset charset, NameFrom from) {
  const int result = open_file(file, dos_name, TextFile::Mode::writing, from);
  if (result == io_ok) file.charset = charset;
  return result;
}

namespace {

// The line from pos into the field (the file open for reading).
int take_line(TextFile& file, char* field, int max, Location at) {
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

// Whether nothing more is to be read (the file open for reading).
bool at_end_of_text(TextFile& file, Location at) {
  if (!next_byte_ready(file, at)) return true;
  if (file.buf[file.pos] == ctrl_z) {
    file.ctrl_z = true;
    return true;
  }
  return false;
}

} // namespace

int read_line(TextFile& file, char* field, int max, Location at) {
  require(file, TextFile::Mode::reading, at);
  return take_line(file, field, max, at);
}

bool at_eof(TextFile& file, Location at) {
  require(file, TextFile::Mode::reading, at);
  return at_end_of_text(file, at);
}

namespace {

// read_next_line's general way: at_eof, then read_line. Out of line, so that
// the usual case saves no registers.
[[gnu::noinline]] int read_next_line_in_parts(TextFile& file, char* field, int max, Location at) {
  require(file, TextFile::Mode::reading, at);
  return at_end_of_text(file, at) ? -1 : take_line(file, field, max, at);
}

} // namespace

int read_next_line(TextFile& file, char* field, int max, Location at) {
  // The usual case first, as take_line would take it: a line read into an
  // 80-column field, its end in the window, held in the buffer with a byte
  // after it (so whether an LF follows a CR is known without a read), and 80
  // bytes from its start, which are copied at once.
  if (file.mode == TextFile::Mode::reading && !file.ctrl_z && max == line_field &&
      file.fill - file.pos >= line_field) {
    const std::size_t span = span_in_window(file);
    const std::size_t end = file.pos + span;
    if (span != no_span && end + 1 < file.fill && file.buf[end] != ctrl_z) {
      std::memcpy(field, file.buf.get() + file.pos, line_field);
      const int length = std::min<int>(static_cast<int>(end - file.pos), line_field);
      file.pos = end + (file.buf[end] == '\r' && file.buf[end + 1] == '\n' ? 2 : 1);
      return length;
    }
  }
  return read_next_line_in_parts(file, field, max, at);
}

void write(TextFile& file, std::string_view text, Location at) {
  require(file, TextFile::Mode::writing, at);
  append_text(file, text, at);
}

char* line_room_otherwise(TextFile& file, Location at) {
  require(file, TextFile::Mode::writing, at);
  return nullptr; // the buffer lacks the room, or the file is written in UTF-8
}

void write_line(TextFile& file, std::string_view text, Location at) {
  // The usual case: the line and its end copied into the buffer's room.
  if (char* const out = line_room(file, text.size(), at)) {
    end_line_in_room(file, std::copy(text.begin(), text.end(), out));
    return;
  }
  append_text(file, text, at);
  append(file, "\r\n", at);
}

void flush(TextFile& file, Location at) {
  require(file, TextFile::Mode::writing, at);
  if (!write_out_buffer(file)) write_failed(errno, at);
}

void commit(TextFile& file, Location at) {
  require(file, TextFile::Mode::writing, at);
  if (!write_out_buffer(file)) {
    const int error = errno;
    release(file); // the earlier file stays
    write_failed(error, at);
  }
  if (!put_in_place(file.place)) {
    const int error = errno;
    release(file);
    run_time_error(io_result_from_errno(error, true), at);
  }
}

void close(TextFile& file, Location at) {
  if (file.mode == TextFile::Mode::closed) run_time_error(io_file_not_open, at);
  if (file.mode == TextFile::Mode::writing) commit(file, at);
  const bool closed = ::close(file.fd) == 0;
  const int err = errno;
  file.fd = -1;
  release(file);
  if (!closed && err != EINTR) run_time_error(io_result_from_errno(err, true), at);
}

void discard(TextFile& file) {
  release(file);
}

void flush_open_files() {
  for (TextFile* file : std::vector<TextFile*>(open_for_output())) {
    if (!write_out_buffer(*file) || !put_in_place(file->place)) release(*file);
  }
}

namespace {

// A failed program keeps the earlier files of those written under temporary
// names; files written in place get what was written before the failure.
void abandon_open_files() {
  for (TextFile* file : std::vector<TextFile*>(open_for_output())) {
    if (file->place.temporary_name.empty())
      write_out_buffer(*file);
    else
      release(*file);
  }
}

} // namespace

void run_time_error(int code, Location at) {
  abandon_open_files();
  write_out_standard_output(); // a failure there is not reported over this one
  host::restore();
  const std::string report = "Runtime error " + std::to_string(code) + " at " + at.file_name() +
                             ":" + std::to_string(at.line()) + ".\n";
  host::write_standard_error(report);
  host::leave(code);
}

} // namespace platform
