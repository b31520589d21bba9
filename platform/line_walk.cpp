/*
 * Keeps the walk of the run in one function-local variable, which starts as the quickest walk the
 * processor has and can be replaced by use_line_walk(). The environment reader checks the name and
 * the processor before it goes through that setter, so a refused value leaves the choice as it
 * was.
 */
#include "platform/line_walk.h"

#include <cassert>
#include <cstdlib>

namespace platform {

namespace {

constexpr LineWalk all_walks[] = {LineWalk::bytes, LineWalk::vectors};

LineWalk quickest_walk() {
  return processor_has(LineWalk::vectors) ? LineWalk::vectors : LineWalk::bytes;
}

LineWalk& walk_in_use() {
  // Being local, the variable is filled on the first call, even one made during another file's
  // static initialisation.
  static LineWalk walk = quickest_walk();
  return walk;
}

} // namespace

bool processor_has(LineWalk walk) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (walk == LineWalk::vectors) {
    __builtin_cpu_init(); // static initialisation may come before libgcc's
    return __builtin_cpu_supports("avx2");
  }
#endif
  // Other processors and compilers come straight here, so there only bytes is reported.
  return walk == LineWalk::bytes;
}

std::string_view name_of(LineWalk walk) {
  return walk == LineWalk::vectors ? "vectors" : "bytes";
}

LineWalk line_walk() {
  return walk_in_use();
}

void use_line_walk(LineWalk walk) {
  assert(processor_has(walk));
  walk_in_use() = walk;
}

std::string use_line_walk_of_environment() {
  const char* const value = std::getenv("LARDER_LINE_WALK");
  if (value == nullptr || *value == 0) return {}; // unset or empty: the quickest walk
  for (const LineWalk walk : all_walks) {
    if (name_of(walk) != value) continue;
    if (!processor_has(walk))
      return "LARDER_LINE_WALK=" + std::string(value) + ": this processor lacks AVX2";
    use_line_walk(walk);
    return {};
  }
  return "LARDER_LINE_WALK=" + std::string(value) + ": not a line walk (bytes, vectors)";
}

} // namespace platform
