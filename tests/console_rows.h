// What console lines look like in a window: the rows they take when they
// wrap at its width, without the blanks that end each row.
#pragma once

#include <string>
#include <vector>

namespace test_support {

inline std::string without_trailing_blanks(std::string text) {
  return text.erase(text.find_last_not_of(' ') + 1);
}

inline std::vector<std::string> wrapped(const std::vector<std::string>& lines, int width) {
  const auto columns = static_cast<std::size_t>(width);
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    std::size_t at = 0;
    do {
      rows.push_back(without_trailing_blanks(line.substr(at, columns)));
      at += columns;
    } while (at < line.size());
  }
  return rows;
}

} // namespace test_support
