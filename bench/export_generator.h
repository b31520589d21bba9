// Generated QBook export files: a deterministic mix of the recipe shapes home
// cooks produce (ordinary recipes with ingredients and directions, text-only,
// double-column and over-wide ones, recipes beyond a record's limits), junk
// between the blocks, some recipes with Unix line ends, and a 1Ah at the end.
// The benchmark measures the converter on them and the golden-output test
// fixes what the converter makes of them.
//
// Adversarial exports, for the differential test and the fuzz seeds, mix
// those recipes with the shapes that have exposed bugs in converters:
// - markers ("-Begin Recipe Export-", "Title:", "Keywords:",
//   "-End Recipe Export-" and short forms like "-BEGIN", "-END", "TITLE:")
//   in any letter case, with text before or after them, several on one line,
//   left out, repeated, out of order, and titles and keywords left empty;
// - a quantity, " - " and a unit with nothing after it ("1/2 - cups"), often
//   after an ordinary ingredient line, sometimes as a recipe's first measured
//   line; ranges and dashes ("2-3 c", "1 - 1 1/2 c", "2-lb", "1 -"),
//   separator lines of dashes, over-wide quantities ("1 1/2 - 2 1/2 qt");
// - double-column ingredient lines, upper-case sub-headings ("FILLING:"),
//   "Servings:" and "Serves" lines, "DIRECTIONS" headings, recipes of over 90
//   ingredient lines or over 200 direction lines;
// - lines of every length to 120 columns, often 15-17, 31-33, 62-65, 78-81 or
//   110-112, and longer ones;
// - tabs, NULs, the other control bytes but the line ends and 1Ah, and the
//   bytes 80h-FFh (code page 437 letters);
// - CR LF, LF, CR and CR CR LF line ends, one kind a file or mixed; a 1Ah at
//   the end, none, one in the middle that ends the file early, text after it;
// - measure tables that are whole, random subsets, with later entries of a
//   name, names of other widths, lines without a code, short and blank lines,
//   lower-case names, over 150 lines, or without "C", "LB" or "T".
// The same seed and arguments always give the same bytes, whatever the
// compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// The seed of the benchmark's exports.
inline constexpr std::uint64_t default_seed = 0x1A2B3C4D5E6F7081ull;

// Writes whole recipes (and junk) until the file holds at least bytes bytes.
// The same seed and size always give the same file.
void generate_export(const std::filesystem::path& path, std::uint64_t bytes,
                     std::uint64_t seed = default_seed);

// The measure table of the words the generator uses, with their codes.
void generate_measure_table(const std::filesystem::path& path);

// The file generate_measure_table writes, in memory.
std::string measure_table_text();

// The size of the converter's read buffer, against whose boundaries
// generate_adversarial_export_of_size places line ends.
inline constexpr std::size_t reader_buffer_bytes = 65536;

// An adversarial export and measure table, in memory, for one seed.
struct GeneratedCase {
  std::string measure_table; // MEASURE.TXT: generate_adversarial_measure_table(seed)
  std::string export_text;   // the export file
};

// An export of recipes adversarial blocks (each a recipe, some with junk
// before it), with its measure table.
GeneratedCase generate_adversarial_case(std::uint64_t seed, std::size_t recipes = 30);

// An adversarial measure table.
std::string generate_adversarial_measure_table(std::uint64_t seed);

// An adversarial export of exactly bytes bytes, made to meet the read
// buffer's boundaries: once bytes > 65537 the byte at offset 65535 is a CR
// and the one at 65536 its LF; at each later multiple of 65536 a line end
// falls in a shape drawn (CR LF just before it, CR CR | LF, CR | CR LF, a
// lone CR or LF, a line starting up to 30 bytes before it and crossing it,
// or wherever the lines fall). Mostly the last byte is a 1Ah, so that
// bytes = 65536 * k + 1 puts it first in a buffer. No 1Ah before the end.
std::string generate_adversarial_export_of_size(std::uint64_t seed, std::size_t bytes);

} // namespace bench
