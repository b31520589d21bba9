// The I/O floor of the converter: what any program that reads a QBook export
// and writes its lines must spend. It reads the file through a 1 MiB buffer,
// cuts every line to 80 columns and writes the lines, each ended by CR LF,
// through a 1 MiB buffer to a file in the same directory.
//
//   bench_convert_floor INPUT OUTPUT
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t buffer_size = 1 << 20;
constexpr std::size_t line_width = 80;

struct Output {
  int fd;
  std::vector<char> buffer = std::vector<char>(buffer_size);
  std::size_t fill = 0;

  void flush() {
    for (std::size_t done = 0; done < fill;) {
      const ssize_t n = ::write(fd, buffer.data() + done, fill - done);
      if (n <= 0) {
        std::perror("write");
        std::exit(1);
      }
      done += static_cast<std::size_t>(n);
    }
    fill = 0;
  }
  void line(std::string_view text) {
    text = text.substr(0, line_width);
    if (buffer_size - fill < text.size() + 2) flush();
    std::memcpy(buffer.data() + fill, text.data(), text.size());
    std::memcpy(buffer.data() + fill + text.size(), "\r\n", 2);
    fill += text.size() + 2;
  }
};

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
    return 2;
  }
  const int in = ::open(argv[1], O_RDONLY);
  Output out{::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644)};
  if (in < 0 || out.fd < 0) {
    std::perror("open");
    return 1;
  }
  std::vector<char> buffer(buffer_size);
  std::size_t held = 0; // bytes of an unfinished line at the buffer's start
  for (;;) {
    const ssize_t n = ::read(in, buffer.data() + held, buffer_size - held);
    if (n < 0) {
      std::perror("read");
      return 1;
    }
    const std::size_t end = held + static_cast<std::size_t>(n);
    std::size_t start = 0;
    for (;;) {
      const void* lf = std::memchr(buffer.data() + start, '\n', end - start);
      if (lf == nullptr) break;
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer.data());
      std::size_t line_end = at;
      if (line_end > start && buffer[line_end - 1] == '\r') --line_end;
      out.line({buffer.data() + start, line_end - start});
      start = at + 1;
    }
    if (n == 0) {
      if (start < end) out.line({buffer.data() + start, end - start});
      break;
    }
    // A line longer than the buffer is cut there; it is cut to 80 anyway.
    if (start == 0 && end == buffer_size) start = end - line_width;
    held = end - start;
    std::memmove(buffer.data(), buffer.data() + start, held);
  }
  out.flush();
  return ::close(out.fd) == 0 ? 0 : 1;
}
