// DOS services of the virtual PC: directory search, the current directory of
// a drive, path resolution onto the host file system, and the heap.
//
// Drive C: is the host's root and its current directory is the process's
// working directory (a deep one can be drive D:, see
// substitute_deep_current_dir). Every host entry is seen under one 8.3 name: its own name
// upper-cased when that is a valid, unique 8.3 name, otherwise a stable alias
// such as RECIPE~1.DAT. Both '\' and '/' separate components.
#pragma once

#include "platform/short_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum : std::uint8_t {
  attr_read_only = 0x01,
  attr_hidden = 0x02,
  attr_system = 0x04,
  attr_volume = 0x08,
  attr_directory = 0x10,
  attr_archive = 0x20,
  attr_any = 0x3F,
};

enum : int {
  dos_ok = 0,
  dos_file_not_found = 2,
  dos_path_not_found = 3,
  dos_invalid_drive = 15,
  dos_no_more_files = 18,
};

// The search record of find-first / find-next.
struct SearchRec {
  std::uint8_t attr = 0;
  std::uint32_t time = 0; // packed DOS date (high word) and time (low word)
  std::int32_t size = 0;
  Str<12> name;    // "NAME.EXT", no dot when the extension is empty
  int handle = -1; // the search in progress, owned by the DOS layer
};

// Starts a search for path (with a mask, wildcards in the last component
// only) and attributes; fills rec with the first match. Returns a DOS error:
// 0 found, 18 nothing (more) matches, 3 path not found, 2 bad name.
int find_first(std::string_view path, std::uint8_t attributes, SearchRec& rec);
int find_next(SearchRec& rec);

// What a search for a mask (a name or mask alone) and attributes finds among
// the records of another search of the same directory whose attributes held
// these, so that one read of a directory serves several searches.
class SearchFilter {
public:
  SearchFilter(std::string_view mask, std::uint8_t attributes);
  bool finds(const SearchRec& rec) const;

private:
  std::array<char, 11> pattern_{}; // as DOS holds a name: 8 + 3, blank padded
  std::uint8_t special_ = 0;       // the attribute bits that restrict the search
  bool finds_any_ = false;         // false for a mask or attributes that find nothing
};

// The current directory of a drive (0 the current drive, 1 A:, 2 B:, 3 C:...)
// written the DOS way, "C:\HOME\ANN". Returns 0, or 15 for a drive that is
// not there or a current directory that cannot be read.
int get_current_dir(int drive, Str<255>& dir);

// Gives the working directory a drive of its own, as DOS's SUBST did, when
// the DOS path of a file in it (the directory's path, '\' and an 8.3 name of
// up to 12 characters) could pass the 80 characters of a path field: it becomes D:\ and the current
// drive, and C: (whose current directory is then its root) still reaches the whole host. ".." never
// leaves D:\. Returns whether it did; reset_machine() takes the drive away.
bool substitute_deep_current_dir();

// Why the working directory cannot be read, in the host's words, or "" when
// it can.
std::string current_dir_failure();

// Why the directory at a DOS path (with or without a final separator) cannot
// be listed, in the host's words, or "" when it can or is not there.
std::string listing_failure(std::string_view dos_dir);

// Maps a DOS path onto a host path. Each existing component is found by its
// 8.3 name or host name regardless of case; in a directory that cannot be
// listed (but can be searched), by its host name as typed, in upper case or
// in lower case, the first that is there. When for_create is set, a last
// component that matches nothing is kept as typed. Returns 0 or a DOS error
// (2 file not found, 3 path not found).
int resolve_path(std::string_view dos_path, bool for_create, std::string& host_path);

// Host text (UTF-8, as on a command line) as code page 437. False when the
// code page cannot spell it (bytes that are not UTF-8, or a character it
// lacks, which becomes '_').
bool from_host_text(std::string_view text, std::string& dos);

// An existing host path, relative or from the root as given, with each
// component replaced by its 8.3 name, as host text: what to type for a name
// that code page 437 cannot spell ("____~1.TXT" for "日本料理.txt"). Empty
// when some component is not there.
std::string short_path_of(std::string_view host_path);

// The heap that stands in for DOS memory, with a fixed budget.
struct HeapMark {
  std::size_t used = 0;
};
std::size_t heap_free();
// Returns null when the budget has no room left; callers test heap_free first.
void* heap_alloc(std::size_t size);
HeapMark heap_mark();
// Frees everything allocated after the mark.
void heap_release(HeapMark mark);

} // namespace platform
