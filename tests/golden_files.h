// The outputs of a run compared with golden files: both as file name to
// bytes (or to digests).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace test_support {

using Files = std::map<std::string, std::string>;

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
