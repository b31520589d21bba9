// The heap that stands in for DOS memory: one arena of the configured budget,
// handed out from the bottom up and freed back to a mark.
#include "platform/dos.h"
#include "platform/internal.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace platform {

namespace {

// Every block starts on this boundary, enough for any type the programs keep.
constexpr std::size_t alignment = alignof(std::max_align_t);

struct Heap {
  std::unique_ptr<std::byte[]> memory;
  std::size_t budget = 0;
  std::size_t used = 0;
};

Heap heap;

} // namespace

void reset_heap(std::size_t budget) {
  if (budget != heap.budget || !heap.memory) {
    heap.memory.reset(new std::byte[budget == 0 ? 1 : budget]);
    heap.budget = budget;
  }
  heap.used = 0;
}

std::size_t heap_free() {
  return heap.budget - heap.used;
}

void* heap_alloc(std::size_t size) {
  if (size > heap_free()) return nullptr;
  void* block = heap.memory.get() + heap.used;
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  heap.used = std::min(heap.budget, heap.used + rounded);
  return block;
}

HeapMark heap_mark() {
  return {heap.used};
}

void heap_release(HeapMark mark) {
  if (mark.used < heap.used) heap.used = mark.used;
}

} // namespace platform
