// The text reader's line rules, read directly: line ends, the end-of-file
// byte, lines cut to their field, and the same rules where a line end or the
// 1Ah falls on the boundary of the reader's buffer.
#include "platform/text_file.h"

#include "platform/internal.h"
#include "platform/scripted/harness.h"

#include "random_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace {

using Lines = std::vector<std::string>;

class TextLines : public test_support::InTempDir {
protected:
  // Both ways of reading a file to its end: at_eof and read_line, or
  // read_next_line alone.
  enum class Reading { eof_then_line, next_line };

  // Every line of the file as read into a field of 80 characters.
  static Lines read_lines(const std::string& bytes, Reading reading) {
    write("IN.TXT", bytes);
    Lines lines;
    const auto result = scripted::run([&] {
      TextFile file;
      ASSERT_EQ(open_read(file, "IN.TXT"), io_ok);
      Str<80> line;
      if (reading == Reading::eof_then_line) {
        while (!at_eof(file)) {
          read_line(file, line);
          lines.push_back(line.str());
        }
      } else {
        while (read_next_line(file, line)) lines.push_back(line.str());
      }
      close(file);
    });
    EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
    return lines;
  }
};

constexpr std::size_t block = TextFile::buffer_size;

// n characters of filler, so that what follows starts at byte n.
std::string filler(std::size_t n) {
  return std::string(n, 'x');
}

TEST_F(TextLines, FollowTheLineRules) {
  const std::string cut(80, 'x');
  const struct {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
      {"a lone LF ends a line", "a\nb\n", {"a", "b"}},
      {"a lone CR ends a line", "a\rb\r", {"a", "b"}},
      {"CR CR LF is a line and an empty one", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"a last line without an end is a line", "a\r\nlast", {"a", "last"}},
      {"an empty file has no lines", "", {}},
      {"a lone line end is one empty line", "\r\n", {""}},
      {"1Ah ends the file",
       "a\r\nb\x1A"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"1Ah at the start of a line",
       "a\r\n\x1A"
       "b\r\n",
       {"a"}},
      {"1Ah as the first byte",
       "\x1A"
       "a\r\n",
       {}},
      {"1Ah after column 80 still ends the file",
       filler(90) + "\x1A"
                    "more\r\nb\r\n",
       {cut}},
      {"a long line is cut and the rest skipped", filler(300) + "\r\nb", {cut, "b"}},
      {"CR LF split across the buffer", filler(block - 1) + "\r\nb", {cut, "b"}},
      {"a CR ending the buffer, then a line", filler(block - 1) + "\rb", {cut, "b"}},
      {"CR CR across the buffer", filler(block - 1) + "\r\r\nb", {cut, "", "b"}},
      {"a line across the buffer",
       filler(block - 5) + "\r\n" + "abcdefgh\r\nb",
       {cut, "abcdefgh", "b"}},
      {"1Ah first in the next buffer",
       filler(block - 2) + "\r\n\x1A"
                           "b",
       {cut}},
      {"a last line without an end at the buffer's end", "a\r\n" + filler(block - 3), {"a", cut}},
      {"other control bytes are text",
       std::string("a\tb\0c\x7F", 6) + "\r\n",
       {std::string("a\tb\0c\x7F", 6)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_lines(c.bytes, Reading::eof_then_line), c.lines) << c.what;
    EXPECT_EQ(read_lines(c.bytes, Reading::next_line), c.lines) << c.what << " (read_next_line)";
  }
}

// Lines of every length up to past the reader's windows on its stop bits
// (56 and 112 bytes), starting at every offset, one buffer boundary included.
TEST_F(TextLines, LinesOfEveryLengthAtEveryOffset) {
  std::string bytes;
  Lines expected;
  for (int round = 0; round < 9; ++round)
    for (std::size_t length = 0; length <= 130; ++length) {
      const std::string line(length, static_cast<char>('a' + (length + round) % 26));
      bytes += line + (round % 2 == 0 ? "\n" : "\r\n");
      expected.push_back(line.substr(0, 80));
    }
  ASSERT_GT(bytes.size(), block);
  EXPECT_EQ(read_lines(bytes, Reading::eof_then_line), expected);
  EXPECT_EQ(read_lines(bytes, Reading::next_line), expected);
}

// Random files give with each walk, read either way, the lines that the
// general way (at_eof, then read_line) gives with the portable scan: lines of
// every length up to past the windows and a few much longer, of any bytes and
// of recipe text, each line end of the three and a 1Ah now and then; every
// other file crosses the buffer's end (without a 1Ah, which would end it
// sooner) with a line end just before it, on it or just after it.
TEST_F(TextLines, EachWalkReadsRandomFilesAsTheGeneralWay) {
  test_support::RandomText random(10);
  const LineWalk run_walk = line_walk();
  for (int n = 0; n < 240; ++n) {
    const bool across = n % 2 == 0;
    std::string bytes;
    const auto add_line = [&](std::size_t length) {
      std::string line = random.line(length);
      if (across || random.below(20) != 0) std::replace(line.begin(), line.end(), '\x1A', 'x');
      const char* const ends[] = {"\r\n", "\n", "\r"};
      bytes += line + ends[random.below(3)];
    };
    const auto add_lines = [&](std::size_t size) {
      while (bytes.size() < size)
        add_line(random.below(8) == 0 ? random.below(400) : random.below(130));
    };
    if (across) {
      add_lines(block - 600); // room for the longest line before the one placed
      const std::size_t length = 60 + random.below(60), end = block - 2 + random.below(3);
      bytes += std::string(end - length - bytes.size() - 1, 'y') + "\n";
      add_line(length);
    }
    add_lines(bytes.size() + random.below(2000));
    SCOPED_TRACE(std::to_string(n) + ": " + std::to_string(bytes.size()) + " bytes");
    use_line_walk(LineWalk::bytes);
    const Lines lines = read_lines(bytes, Reading::eof_then_line);
    for (const LineWalk walk : {LineWalk::bytes, LineWalk::vectors}) {
      if (!processor_has(walk)) continue;
      use_line_walk(walk);
      EXPECT_EQ(read_lines(bytes, Reading::next_line), lines) << name_of(walk);
      EXPECT_EQ(read_lines(bytes, Reading::eof_then_line), lines) << name_of(walk);
    }
  }
  use_line_walk(run_walk);
}

// Both scans for line ends mark exactly the CR, LF and 1Ah bytes: every code
// at every position of a block, among other stops and after them.
TEST(StopScan, MarksExactlyTheLineEnds) {
  for (const LineWalk walk : {LineWalk::bytes, LineWalk::vectors}) {
    if (!processor_has(walk)) continue;
    for (int code = 0; code < 256; ++code)
      for (int at = 0; at < 64; ++at) {
        char blocks[128];
        std::fill(blocks, blocks + 64, 'x');
        std::fill(blocks + 64, blocks + 128, '\n');
        blocks[at] = blocks[64 + at] = static_cast<char>(code);
        std::uint64_t stops[2] = {};
        mark_stops(blocks, stops, 2, walk);
        const bool stop = code == '\r' || code == '\n' || code == 0x1A;
        EXPECT_EQ(stops[0], stop ? std::uint64_t{1} << at : 0) << code << " at " << at;
        EXPECT_EQ(stops[1], stop ? ~std::uint64_t{0} : ~(std::uint64_t{1} << at))
            << code << " at " << at << " among line ends";
      }
  }
}

} // namespace
} // namespace platform
