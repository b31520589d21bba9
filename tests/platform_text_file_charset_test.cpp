// Files written in UTF-8: every byte from 80h becomes the character code
// page 437 gives it, bytes below 80h stay, and lines still end in CR LF;
// files written in code page 437, and files read, keep their bytes.
#include "platform/text_file.h"

#include "platform/scripted/harness.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

class Charsets : public test_support::InTempDir {};

TEST_F(Charsets, Utf8EncodesEveryByteFrom80h) {
  struct Case {
    std::string text, utf8;
  } cases[] = {
      {"plain\tascii\x01\x1b\x7f", "plain\tascii\x01\x1b\x7f"},
      {"Jalape\xA4o caf\x82 \xAB", "Jalape\xC3\xB1o caf\xC3\xA9 \xC2\xBD"},
      {"\x80\x9B\xA8", "\xC3\x87\xC2\xA2\xC2\xBF"}, // Ç ¢ ¿
      {"\xC4\xC9\xDB\xE0\xFE", "\xE2\x94\x80\xE2\x95\x94\xE2\x96\x88\xCE\xB1\xE2\x96\xA0"},
      {"\xFF", "\xC2\xA0"}, // no-break space
      {"", ""},
  };
  for (const Case& c : cases) {
    const auto result = scripted::run([&] {
      TextFile utf8, cp437;
      ASSERT_EQ(open_write(utf8, "UTF8.TXT", Charset::utf8), io_ok);
      ASSERT_EQ(open_write(cp437, "CP437.TXT"), io_ok);
      for (TextFile* file : {&utf8, &cp437}) {
        platform::write(*file, c.text);
        write_line(*file, c.text);
        close(*file);
      }
    });
    EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
    EXPECT_EQ(read("UTF8.TXT"), c.utf8 + c.utf8 + "\r\n") << c.utf8;
    EXPECT_EQ(read("CP437.TXT"), c.text + c.text + "\r\n") << c.utf8;
  }
}

// Text much longer than the write buffer, with a character of two bytes and
// one of three at every position across the buffer's end.
TEST_F(Charsets, Utf8AcrossTheWriteBuffer) {
  std::string text, utf8;
  for (std::size_t i = 0; i < 3 * TextFile::buffer_size / 5; ++i) {
    text += i % 3 == 0 ? "a\x82\xC4" : "\x82";
    utf8 += i % 3 == 0 ? "a\xC3\xA9\xE2\x94\x80" : "\xC3\xA9";
  }
  const auto result = scripted::run([&] {
    TextFile file;
    ASSERT_EQ(open_write(file, "BIG.TXT", Charset::utf8), io_ok);
    write_line(file, text);
    write_line(file, text);
    close(file);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_TRUE(read("BIG.TXT") == utf8 + "\r\n" + utf8 + "\r\n");
}

// A line formatted straight into the buffer, alone or in a group of lines,
// or written from a short string's whole field, is the line write_line
// writes: in either charset, and where the buffer's end leaves no room for it.
TEST_F(Charsets, LinesWrittenInPlaceAreTheLinesWriteLineWrites) {
  constexpr std::size_t widest = 40;
  std::vector<std::string> lines;
  for (std::size_t i = 0; lines.size() < 3 * TextFile::buffer_size / 20; ++i)
    lines.push_back(std::string(i % (widest + 1), static_cast<char>('a' + i % 26)) +
                    (i % 7 == 0 ? "" : "\x82"));
  for (const Charset charset : {Charset::cp437, Charset::utf8}) {
    const auto result = scripted::run([&] {
      TextFile formatted, grouped, from_field, written;
      ASSERT_EQ(open_write(formatted, "FORMAT.TXT", charset), io_ok);
      ASSERT_EQ(open_write(grouped, "GROUPED.TXT", charset), io_ok);
      ASSERT_EQ(open_write(from_field, "FIELD.TXT", charset), io_ok);
      ASSERT_EQ(open_write(written, "WRITTEN.TXT", charset), io_ok);
      for (const std::string& line : lines) {
        const std::string_view text = std::string_view(line).substr(0, widest);
        write_line_formatted<widest>(
            formatted, [&](char* out) { return std::copy(text.begin(), text.end(), out); });
        write_line(from_field, Str<widest>(text));
        write_line(written, text);
      }
      // Groups of five lines in place, where the buffer has the room for all.
      constexpr std::size_t group = 5;
      for (std::size_t first = 0; first < lines.size(); first += group) {
        const std::size_t count = std::min(group, lines.size() - first);
        const auto text = [&](std::size_t i) {
          return std::string_view(lines[i]).substr(0, widest);
        };
        if (char* out = lines_room(grouped, count, widest)) {
          for (std::size_t i = first; i < first + count; ++i)
            out = put_line_end(std::copy(text(i).begin(), text(i).end(), out));
          take_lines_in_room(grouped, out);
        } else {
          for (std::size_t i = first; i < first + count; ++i) write_line(grouped, text(i));
        }
      }
      close(formatted);
      close(grouped);
      close(from_field);
      close(written);
    });
    EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
    EXPECT_TRUE(read("FORMAT.TXT") == read("WRITTEN.TXT"));
    EXPECT_TRUE(read("GROUPED.TXT") == read("WRITTEN.TXT"));
    EXPECT_TRUE(read("FIELD.TXT") == read("WRITTEN.TXT"));
  }
}

// A file opened again for writing starts in the charset it is opened with.
TEST_F(Charsets, TheCharsetIsThatOfTheLastOpen) {
  const auto result = scripted::run([] {
    TextFile file;
    ASSERT_EQ(open_write(file, "FIRST.TXT", Charset::utf8), io_ok);
    write_line(file, "\x82");
    close(file);
    ASSERT_EQ(open_write(file, "SECOND.TXT"), io_ok);
    write_line(file, "\x82");
    close(file);
  });
  EXPECT_EQ(result.exit_code, -1) << scripted::describe(result);
  EXPECT_EQ(read("FIRST.TXT"), "\xC3\xA9\r\n");
  EXPECT_EQ(read("SECOND.TXT"), "\x82\r\n");
}

} // namespace
} // namespace platform
