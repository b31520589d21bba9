// The outputs of a run compared with golden files: both as file name to
// bytes (or to digests).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace test_support {

using Files = std::map<std::string, std::string>;
// Golden digests: case name to its files' digests.
using Digests = std::map<std::string, Files>;

// A whole file's bytes; empty when it cannot be read.
inline std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The digests of a file of "digest  case/FILE" lines.
inline Digests read_digests(const std::filesystem::path& path) {
  Digests digests;
  std::istringstream lines(read_whole_file(path));
  std::string digest, file;
  while (lines >> digest >> file) {
    const std::size_t slash = file.find('/');
    digests[file.substr(0, slash)][file.substr(slash + 1)] = digest;
  }
  return digests;
}

// Every expected file was made with its bytes, and no other file was made;
// where names the golden files in messages.
inline void expect_golden_files(const Files& expected, const Files& made,
                                const std::string& where) {
  ASSERT_FALSE(expected.empty()) << "no golden files in " << where;
  for (const auto& [file, bytes] : expected) {
    const auto it = made.find(file);
    if (it == made.end())
      ADD_FAILURE() << file << " was not written";
    else
      EXPECT_EQ(it->second, bytes) << file;
  }
  for (const auto& [file, bytes] : made)
    EXPECT_TRUE(expected.contains(file)) << file << " was written but is not in " << where;
}

} // namespace test_support
