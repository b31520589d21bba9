// terminal-wav-check FILE.wav TUNE: finds the tones in a 16-bit mono WAV
// recording and compares them with TUNE ("hertz:milliseconds,...", hertz 0
// for a pause; the recording may begin and end with any silence). Prints
// the tones found; exits 1 when they differ from the tune.
#include "tests/terminal_wave_analysis.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::uint32_t little_endian(const unsigned char* p, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The samples of a RIFF WAVE file of 16-bit mono PCM, and its rate.
bool read_wav(const char* path, std::vector<std::int16_t>& samples, int& rate) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return false;
  bool format_ok = false;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const unsigned char* chunk = file.data() + at;
    const std::size_t size = little_endian(chunk + 4, 4);
    const std::size_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && body + 16 <= file.size()) {
      const unsigned char* f = file.data() + body;
      rate = static_cast<int>(little_endian(f + 4, 4));
      format_ok = little_endian(f, 2) == 1 && little_endian(f + 2, 2) == 1 &&
                  little_endian(f + 14, 2) == 16 && rate > 0;
    } else if (std::memcmp(chunk, "data", 4) == 0 && format_ok) {
      const std::size_t end =
          std::min(file.size(), body + size); // an unfinished file runs to its end
      for (std::size_t i = body; i + 1 < end; i += 2)
        samples.push_back(static_cast<std::int16_t>(little_endian(file.data() + i, 2)));
      return true;
    }
    at = body + size + (size & 1);
  }
  return false;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: terminal-wav-check FILE.wav HERTZ:MS,...\n", stderr);
    return 2;
  }
  std::vector<std::int16_t> samples;
  int rate = 0;
  if (!read_wav(argv[1], samples, rate)) {
    std::fprintf(stderr, "%s: not a 16-bit mono WAV file\n", argv[1]);
    return 2;
  }
  const auto tones = terminal_test::find_tones(samples, rate);
  for (const terminal_test::Tone& t : tones)
    std::printf("%.1f ms: %.2f Hz for %.1f ms\n", t.start_ms, t.hertz, t.length_ms);
  // Recorded through a sound server, tones run a few milliseconds long or
  // short.
  const std::string problems =
      terminal_test::compare(tones, terminal_test::parse_notes(argv[2]), 12);
  std::fputs(problems.c_str(), stdout);
  return problems.empty() ? 0 : 1;
}
