// Random texts for the tests that hold a fast path to its plain twin: drawn
// from a generator of fixed seed, so that every run tries the same inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace test_support {

class RandomText {
public:
  explicit RandomText(std::uint64_t seed) : generator_(seed) {}

  // A number from 0 to n - 1.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(generator_() % n); }

  // length bytes of any code.
  std::string any_bytes(std::size_t length) {
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(below(256));
    return text;
  }

  // length bytes of pieces of recipe lines: numbers, fractions, glued units,
  // ranges, runs of blanks and of dashes, words, and a few other codes.
  std::string recipe_like(std::size_t length) {
    using namespace std::string_view_literals;
    static constexpr std::string_view pieces[] = {
        "1",    "2",   "12",  "1/2",  "3/4",  "1.5",        ".",    "2c", "3tb",
        "c",    "cup", "TSP", "lb",   "oz",   "flour",      "Salt", " ",  " ",
        " ",    "  ",  "-",   " - ",  "--",   "----------", "/",    "*",  "+(",
        "%~=!", ":",   "\t",  "\x82", "\xa4", "\x01",       "\0"sv};
    std::string text;
    while (text.size() < length) text += pieces[below(std::size(pieces))];
    text.resize(length);
    return text;
  }

  // A line of length bytes: any bytes or pieces of recipe lines, by chance.
  std::string line(std::size_t length) {
    return below(2) == 0 ? any_bytes(length) : recipe_like(length);
  }

private:
  std::mt19937_64 generator_;
};

} // namespace test_support
