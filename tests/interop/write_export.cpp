// Writes a generated QBook export and its measure table, the inputs the
// importer test converts: write_export EXPORT MEASURE SEED BYTES.
#include "bench/export_generator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: write_export EXPORT MEASURE SEED BYTES\n");
    return 2;
  }
  bench::generate_export(argv[1], std::stoull(argv[4]), std::stoull(argv[3], nullptr, 0));
  bench::generate_measure_table(argv[2]);
  return 0;
}
