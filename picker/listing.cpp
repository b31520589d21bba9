// The entry list of one listing: reading a directory into heap nodes, walking
// it in either order, and sorting it in place.
#include "picker/internal.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace picker {

namespace {

constexpr std::uint8_t directory_only = platform::attr_directory;

// Fills a node from a search record and chains it at the end of the list.
void add_entry(const platform::SearchRec& rec) {
  if (state.count >= max_entries) {
    out_of_memory = true;
    return;
  }
  void* memory = platform::heap_alloc(sizeof(FileEntry));
  if (memory == nullptr) {
    out_of_memory = true;
    return;
  }
  FileEntry* node = new (memory) FileEntry{};
  node->attr = rec.attr;
  node->time = static_cast<std::int32_t>(rec.time);
  node->size = rec.size;
  node->dos_index = static_cast<std::int16_t>(state.count + 1);
  const std::string_view name = rec.name.view();
  const auto dot = name.find('.');
  if (name == ".." || dot == std::string_view::npos) {
    node->name = name;
  } else {
    node->name = name.substr(0, dot);
    node->ext = name.substr(dot + 1);
  }
  node->prev = state.last_entry;
  node->next = nullptr;
  if (state.count == 0) {
    state.first_entry = node;
  } else {
    state.append_point->next = node;
  }
  state.append_point = node;
  state.last_entry = node;
  state.total_bytes += node->size;
  ++state.count;
  if (node->attr == directory_only) ++state.dir_count;
}

int compare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// a after b by the first key, or by the second when the first ones are equal.
bool after_by(std::string_view a1, std::string_view a2, std::string_view b1, std::string_view b2) {
  const int first = compare(a1, b1);
  return first != 0 ? first > 0 : compare(a2, b2) > 0;
}

void swap_payloads(FileEntry& a, FileEntry& b) {
  std::swap(a.name, b.name);
  std::swap(a.ext, b.ext);
  std::swap(a.size, b.size);
  std::swap(a.time, b.time);
  std::swap(a.attr, b.attr);
  std::swap(a.dos_index, b.dos_index);
}

FileEntry* step_ahead(FileEntry* node, int steps) {
  for (; steps > 0; --steps) node = node->next;
  return node;
}

// One pass of the exchange sort over the pairs gap apart, up to the pair
// whose first node is at position `limit`. Returns the position of the last
// exchange, 0 for none.
int exchange_pass(int gap, int limit) {
  int last_swap = 0;
  FileEntry* p = state.first_entry;
  FileEntry* q = step_ahead(p, gap);
  for (int k = 1; k <= limit; ++k) {
    if (k > 1) {
      p = p->next;
      q = q->next;
    }
    if (entry_after(*p, *q)) {
      swap_payloads(*p, *q);
      last_swap = k;
    }
  }
  return last_swap;
}

// One search of a listing: the plain directories, or the files of the mask.
struct Pass {
  std::string_view mask;
  std::uint8_t attributes;
};

// Every entry of a directory that a search with these attributes finds.
std::vector<platform::SearchRec> search_records(std::string_view directory,
                                                std::uint8_t attributes) {
  std::vector<platform::SearchRec> records;
  platform::SearchRec rec;
  const std::string path = std::string(directory) + "*.*";
  for (int found = platform::find_first(path, attributes, rec); found == platform::dos_ok;
       found = platform::find_next(rec)) {
    records.push_back(rec);
  }
  return records;
}

// Adds the records the pass's own search would return, in their order, while
// the heap holds a node more before each one after the first.
void add_pass(const Pass& pass, const std::vector<platform::SearchRec>& records) {
  const platform::SearchFilter search(pass.mask, pass.attributes);
  auto next = records.begin();
  const auto next_found = [&]() -> const platform::SearchRec* {
    next = std::find_if(next, records.end(),
                        [&](const platform::SearchRec& rec) { return search.finds(rec); });
    return next == records.end() ? nullptr : &*next++;
  };
  const platform::SearchRec* rec = next_found();
  if (rec == nullptr) return;
  add_found_entry(*rec, pass.attributes);
  while (!out_of_memory) {
    if (platform::heap_free() < sizeof(FileEntry)) {
      out_of_memory = true;
      break;
    }
    rec = next_found();
    if (rec == nullptr) break;
    add_found_entry(*rec, pass.attributes);
  }
}

} // namespace

// The directory pass takes plain directories only; "." is never listed.
void add_found_entry(const platform::SearchRec& rec, std::uint8_t attributes) {
  if (attributes == directory_only && rec.attr != directory_only) return;
  if (rec.name == ".") return;
  add_entry(rec);
}

void read_directory() {
  state.count = 0;
  state.dir_count = 0;
  state.total_bytes = 0;
  state.first_entry = state.last_entry = state.append_point = nullptr;
  out_of_memory = false;
  state.list_mark = platform::heap_mark();
  const std::uint8_t attributes = settings.search_attributes & 0x37;
  std::vector<Pass> passes;
  if ((settings.dir_change_enabled || settings.pick_directories) &&
      (attributes & platform::attr_directory)) {
    passes.push_back({"*.*", directory_only});
  }
  passes.push_back({state.mask.view(), static_cast<std::uint8_t>(attributes & 0x2F)});
  // The directory is read once, when the first pass needs it, for both.
  std::optional<std::vector<platform::SearchRec>> records;
  for (const Pass& pass : passes) {
    if (platform::heap_free() < 2 * sizeof(FileEntry)) {
      out_of_memory = true;
      continue;
    }
    if (!records) {
      std::uint8_t wanted = 0;
      for (const Pass& each : passes) wanted |= each.attributes;
      show_list_note("Reading files", true);
      records = search_records(state.dir_path.view(), wanted);
    }
    add_pass(pass, *records);
  }
  // A search that finds nothing may have met a directory it cannot list.
  const bool found_none = records && records->empty();
  state.list_failure = found_none ? platform::listing_failure(state.dir_path.view()) : "";
}

void discard_listing() {
  platform::heap_release(state.list_mark);
  state.first_entry = state.last_entry = state.append_point = nullptr;
  state.count = 0;
  state.dir_count = 0;
  state.total_bytes = 0;
}

FileEntry* entry_at(int position) {
  FileEntry* node;
  if (state.ascending) {
    node = state.first_entry;
    for (int i = 1; i < position; ++i) node = node->next;
  } else {
    node = state.last_entry;
    for (int i = 1; i < position; ++i) node = node->prev;
  }
  return node;
}

Str<12> entry_name(const FileEntry& entry) {
  Str<12> name = entry.name;
  if (!entry.ext.empty()) {
    name += '.';
    name += entry.ext;
  }
  return name;
}

bool entry_after(const FileEntry& a, const FileEntry& b) {
  switch (state.sort_mode) {
  case sort_dos: return a.dos_index > b.dos_index;
  case sort_name: return after_by(a.name, a.ext, b.name, b.ext);
  case sort_ext: return after_by(a.ext, a.name, b.ext, b.name);
  case sort_size: return a.size > b.size;
  case sort_time: return a.time > b.time;
  default: return false;
  }
}

// A diminishing-gap exchange sort on the payloads, in search order: at each
// gap (count/2, halved down to 1) passes repeat until one exchanges nothing.
// Pairs behind the last exchange of a pass are in their final order at that
// gap, so the next pass stops there; the exchanges made, and so the order of
// equal keys, are those of full passes.
void sort_entries() {
  const int count = state.count;
  for (int gap = count / 2; gap > 0; gap /= 2) {
    int limit = count - gap;
    while (limit > 0) limit = exchange_pass(gap, limit) - 1;
  }
}

void sort_with_note() {
  clear_list_area();
  show_list_note("Sorting files", true);
  sort_entries();
  go_home();
}

void set_sort_mode(SortMode mode) {
  if (!settings.sort_enabled || state.sort_mode == mode) return;
  state.sort_mode = mode;
  sort_with_note();
}

void toggle_order() {
  if (!settings.sort_enabled) return;
  state.ascending = !state.ascending;
  go_home();
}

} // namespace picker
