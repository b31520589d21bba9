// Generated QBook export files: a deterministic mix of the recipe shapes home
// cooks produce (ordinary recipes with ingredients and directions, text-only,
// double-column and over-wide ones, recipes beyond a record's limits), junk
// between the blocks, some recipes with Unix line ends, and a 1Ah at the end.
// The benchmark measures the converter on them and the golden-output test
// fixes what the converter makes of them.
#pragma once

#include <cstdint>
#include <filesystem>

namespace bench {

// The seed of the benchmark's exports.
inline constexpr std::uint64_t default_seed = 0x1A2B3C4D5E6F7081ull;

// Writes whole recipes (and junk) until the file holds at least bytes bytes.
// The same seed and size always give the same file.
void generate_export(const std::filesystem::path& path, std::uint64_t bytes,
                     std::uint64_t seed = default_seed);

// The measure table of the words the generator uses, with their codes.
void generate_measure_table(const std::filesystem::path& path);

} // namespace bench
