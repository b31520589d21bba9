// DOS names on the host file system: 8.3 names and aliases, path resolution,
// the current directory and the directory search.
//
// Host names are UTF-8; DOS names are code page 437. A host entry's 8.3 name
// is its name upper-cased when that is a legal, unique 8.3 name that is no
// device name; every other entry gets an alias BASE~N.EXT. Names are given in
// byte order of the host names, plain names first, so the aliases depend only
// on the directory's contents. The search returns entries in the same order,
// after "." and ".." in a subdirectory.
#include "platform/dos.h"

#include "platform/cp437.h"
#include "platform/file_descriptor.h"
#include "platform/internal.h"
#include "platform/written_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

struct Entry {
  std::string host_name;
  std::string short_name; // the 8.3 name, upper case
  std::uint8_t attr = 0;
  std::uint32_t time = 0;
  std::int32_t size = 0;
  bool described = false; // attr, time and size come from the entry's own stat
};

struct Search {
  std::vector<Entry> matches;
  std::size_t next = 0;
};

// Searches left unfinished are dropped, oldest first, beyond this many.
constexpr std::size_t max_searches = 64;

std::map<int, Search> searches;
int next_search = 0;

// The longest DOS path a program's fields hold.
constexpr std::size_t max_dos_path = 80;
constexpr std::size_t longest_short_name = 12; // 8 + '.' + 3

// The host directory that is drive D:, when the start directory was given
// one; empty otherwise.
std::string drive_d_root;

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// The accented letters of code page 437 that have a capital in it, and their
// capitals.
constexpr std::string_view accented_lower = "\x87\x81\x82\x84\x86\x91\x94\xA4";
constexpr std::string_view accented_upper = "\x80\x9A\x90\x8E\x8F\x92\x99\xA5";

// An accented letter of code page 437 in the other case, from one of the
// lists above to the other; any other character as it is.
char other_accented_case(char c, std::string_view from, std::string_view to) {
  const auto at = from.find(c);
  return at == std::string_view::npos ? c : to[at];
}

// Upper case as DOS has it for code page 437: ASCII letters and the accented
// letters whose capitals the code page holds.
char dos_upper(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return other_accented_case(c, accented_lower, accented_upper);
}

char dos_lower(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return other_accented_case(c, accented_upper, accented_lower);
}

std::string dos_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = dos_upper(c);
  return out;
}

std::string dos_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = dos_lower(c);
  return out;
}

// A host name as code page 437 text; exact is false when some character has
// no code page 437 form (it becomes '_').
std::string dos_text(std::string_view host_name, bool& exact) {
  exact = true;
  std::string out;
  for (std::size_t i = 0; i < host_name.size();) {
    const Utf8Character c = utf8_character_at(host_name, i);
    const char32_t code = c.code;
    const int byte = !c.valid ? -1 : code < 0x80 ? static_cast<int>(code) : unicode_to_cp437(code);
    if (byte < 0 || (code >= 0x80 && byte < 0x80)) {
      exact = false;
      out += '_';
    } else {
      out += static_cast<char>(byte);
    }
    i += c.length;
  }
  return out;
}

// A DOS name typed by the program, as the host name to create.
std::string host_text(std::string_view dos_name) {
  std::string out;
  for (const char c : dos_name) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 0x80)
      out += c;
    else
      out += cp437_to_utf8(code);
  }
  return out;
}

bool legal_in_short_name(char c) {
  static constexpr std::string_view specials = "!#$%&'()-@^_`{}~";
  const auto code = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || code >= 0x80 ||
         specials.find(c) != std::string_view::npos;
}

bool is_device_name(std::string_view base) {
  static constexpr std::string_view devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  if (std::find(std::begin(devices), std::end(devices), base) != std::end(devices)) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

// A legal 8.3 name, upper case: 1-8 legal characters, optionally a dot and
// 1-3 more, and not a device.
bool is_short_name(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  const auto legal = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), legal_in_short_name);
  };
  if (base.empty() || base.size() > 8 || !legal(base) || !legal(ext) || is_device_name(base))
    return false;
  return dot == std::string_view::npos || (!ext.empty() && ext.size() <= 3);
}

// For each base (its first six characters) and extension of the aliases
// made, the number the search for a free one goes on from: the aliases of
// every number below it are taken, and taken names stay taken while a
// directory is listed. Thousands of names that share a beginning then cost
// one search each, not one per name before them.
using AliasSearches = std::unordered_map<std::string, int>;

std::string make_alias(std::string_view upper_name, const std::unordered_set<std::string>& taken,
                       AliasSearches& searches) {
  std::string name;
  for (const char c : upper_name) {
    if (c != ' ') name += c;
  }
  name.erase(0, name.find_first_not_of('.'));
  const auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1, 3);
  std::string base;
  for (const char c : name.substr(0, dot)) {
    if (c != '.') base += c;
  }
  for (std::string* part : {&base, &ext}) {
    for (char& c : *part) {
      if (!legal_in_short_name(c)) c = '_';
    }
  }
  if (base.empty()) std::swap(base, ext);
  if (base.empty()) base = "_";
  int& n = searches[base.substr(0, 6) + "." + ext];
  for (n = std::max(n, 1);; ++n) {
    const std::string tail = "~" + std::to_string(n);
    std::string alias = base.substr(0, std::min<std::size_t>(6, 8 - tail.size())) + tail;
    if (!ext.empty()) alias += "." + ext;
    if (!taken.contains(alias)) {
      ++n;
      return alias;
    }
  }
}

// Packed DOS date (high word) and time (low word) of a host time, in local
// time, clamped to the years DOS can hold.
std::uint32_t pack_time(std::time_t when) {
  constexpr std::uint32_t earliest = 0x0021'0000, latest = 0xFF9F'BF7D;
  std::tm t{};
  if (when < 0 || !localtime_r(&when, &t)) return earliest;
  const int year = t.tm_year + 1900;
  if (year < 1980) return earliest;
  if (year > 2107) return latest;
  const auto date =
      static_cast<std::uint32_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  const auto time =
      static_cast<std::uint32_t>(t.tm_hour << 11 | t.tm_min << 5 | std::min(t.tm_sec, 59) / 2);
  return date << 16 | time;
}

std::string join(const std::string& dir, std::string_view name) {
  return dir == "/" ? "/" + std::string(name) : dir + "/" + std::string(name);
}

std::string parent_of(const std::string& dir) {
  const auto slash = dir.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

// Whether the permission bits let this process write the file. Worked out
// from the stat already made rather than asked of the kernel, as a directory
// of thousands of files would otherwise cost a system call more per file. A
// file nobody may write still reads as read-only for root (see the caller).
bool writable_by_user(const struct stat& st) {
  static const uid_t user = ::geteuid();
  if (user == 0) return true;
  if (st.st_uid == user) return st.st_mode & S_IWUSR;
  static const std::vector<gid_t> groups = [] {
    std::vector<gid_t> list(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    list.resize(static_cast<std::size_t>(
        std::max(::getgroups(static_cast<int>(list.size()), list.data()), 0)));
    list.push_back(::getegid());
    return list;
  }();
  if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
    return st.st_mode & S_IWGRP;
  return st.st_mode & S_IWOTH;
}

// Fills the attributes, time and size of the entry at path, taken relative to
// the directory open as dir_fd (AT_FDCWD for a path of its own). False when
// it is gone or is a broken link, which is not listed.
bool describe_entry(int dir_fd, const char* path, Entry& entry) {
  struct stat st {};
  if (::fstatat(dir_fd, path, &st, 0) != 0) return false;
  entry.time = pack_time(st.st_mtime);
  entry.size = 0;
  if (S_ISDIR(st.st_mode)) {
    entry.attr = attr_directory;
  } else if (S_ISREG(st.st_mode)) {
    const bool read_only = !writable_by_user(st) || (st.st_mode & 0222) == 0;
    entry.attr = attr_archive | (read_only ? attr_read_only : 0);
    entry.size = static_cast<std::int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
  } else {
    entry.attr = attr_system;
  }
  if (entry.host_name.starts_with('.')) entry.attr |= attr_hidden;
  entry.described = true;
  return true;
}

// The attribute bits that decide whether a search finds the entry, from the
// directory listing's file type, so that only entries a search returns need
// a stat of their own. False for a broken link.
bool sort_entry(int dir_fd, const dirent& item, Entry& entry) {
  switch (item.d_type) {
  case DT_DIR: entry.attr = attr_directory; break;
  case DT_REG: entry.attr = attr_archive; break;
  case DT_LNK:
  case DT_UNKNOWN:
    if (!describe_entry(dir_fd, item.d_name, entry)) return false;
    break;
  default: entry.attr = attr_system; break;
  }
  if (entry.host_name.starts_with('.')) entry.attr |= attr_hidden;
  return true;
}

// The first eight bytes of a name as a number that orders as the bytes do
// (names hold no zero byte, so the padding orders a prefix first).
std::uint64_t leading_bytes(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i)
    key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return key;
}

// Sorts by host name through keys and pointers, so that most comparisons are
// of two numbers and none moves an entry.
void sort_by_host_name(std::vector<Entry>& entries) {
  std::vector<std::pair<std::uint64_t, Entry*>> order;
  order.reserve(entries.size());
  for (Entry& entry : entries) order.emplace_back(leading_bytes(entry.host_name), &entry);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second->host_name < b.second->host_name;
  });
  std::vector<Entry> sorted;
  sorted.reserve(entries.size());
  for (const auto& [key, entry] : order) sorted.push_back(std::move(*entry));
  entries = std::move(sorted);
}

// The entries of a host directory, without "." and ".." and without the
// temporary files of files being written, in byte order of their host names,
// each with its 8.3 name. False when it cannot be read.
bool list_directory(const std::string& dir, std::vector<Entry>& entries) {
  entries.clear();
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(dir.c_str()), ::closedir);
  if (!stream) return false;
  while (const dirent* item = ::readdir(stream.get())) {
    const std::string_view name = item->d_name;
    if (name == "." || name == ".." || is_temporary_name(name)) continue;
    Entry entry;
    entry.host_name = name;
    if (sort_entry(::dirfd(stream.get()), *item, entry)) entries.push_back(std::move(entry));
  }
  sort_by_host_name(entries);
  std::unordered_set<std::string> taken;
  taken.reserve(entries.size());
  for (Entry& entry : entries) {
    bool exact = false;
    const std::string upper = dos_upper(dos_text(entry.host_name, exact));
    if (exact && is_short_name(upper) && taken.insert(upper).second) entry.short_name = upper;
  }
  AliasSearches searches;
  for (Entry& entry : entries) {
    if (!entry.short_name.empty()) continue;
    bool exact = false;
    entry.short_name = make_alias(dos_upper(dos_text(entry.host_name, exact)), taken, searches);
    taken.insert(entry.short_name);
  }
  return true;
}

// The entry a DOS name stands for: its 8.3 name, else its host name exactly,
// else its host name in any case.
const Entry* find_entry(const std::vector<Entry>& entries, std::string_view dos_name) {
  const std::string upper = dos_upper(dos_name);
  for (const Entry& entry : entries) {
    if (entry.short_name == upper) return &entry;
  }
  const Entry* any_case = nullptr;
  for (const Entry& entry : entries) {
    bool exact = false;
    const std::string text = dos_text(entry.host_name, exact);
    if (!exact) continue;
    if (text == dos_name) return &entry;
    if (!any_case && dos_upper(text) == upper) any_case = &entry;
  }
  return any_case;
}

// A directory that cannot be listed has no 8.3 names to match, so a DOS
// name there stands for the host name as typed, else in upper case, else in
// lower case, whichever is there first. Fills in the host name and whether
// it is a directory. Returns 0, 2 when none is there, or 3 when the
// directory cannot be searched either or the name has a NUL, which no host
// name has (a separator never reaches here).
int unlisted_entry(const std::string& dir, std::string_view dos_name, std::string& host_name,
                   bool& directory) {
  if (dos_name.find('\0') != std::string_view::npos) return dos_path_not_found;
  for (const std::string& name :
       {host_text(dos_name), host_text(dos_upper(dos_name)), host_text(dos_lower(dos_name))}) {
    struct stat st {};
    if (::stat(join(dir, name).c_str(), &st) == 0) {
      host_name = name;
      directory = S_ISDIR(st.st_mode);
      return dos_ok;
    }
    if (errno != ENOENT) return dos_path_not_found;
  }
  return dos_file_not_found;
}

// The host name of the entry a DOS name stands for in a host directory, and
// whether it is a directory. Returns 0, 2 when it is not there, or 3.
int look_up(const std::string& dir, std::string_view dos_name, std::vector<Entry>& entries,
            std::string& host_name, bool& directory) {
  if (!list_directory(dir, entries)) return unlisted_entry(dir, dos_name, host_name, directory);
  const Entry* entry = find_entry(entries, dos_name);
  if (!entry) return dos_file_not_found;
  host_name = entry->host_name;
  directory = entry->attr & attr_directory;
  return dos_ok;
}

bool working_directory(std::string& dir) {
  std::array<char, PATH_MAX> buffer{};
  if (!::getcwd(buffer.data(), buffer.size())) return false;
  dir = buffer.data();
  return true;
}

// The 11-byte form of a name or mask: 8 name and 3 extension bytes, blank
// padded, upper case; "*" fills the rest of its field with "?". False for a
// mask DOS refuses (a second dot, a leading dot).
using Pattern = std::array<char, 11>;

bool pattern_of(std::string_view name, Pattern& pattern) {
  pattern.fill(' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), pattern.begin());
    return true;
  }
  if (name.ends_with('.')) name.remove_suffix(1);
  if (name.empty() || name.front() == '.' || std::count(name.begin(), name.end(), '.') > 1)
    return false;
  std::size_t at = 0, end = 8;
  bool field_done = false;
  for (const char c : name) {
    if (c == '.') {
      at = 8;
      end = 11;
      field_done = false;
    } else if (field_done || at >= end) {
      continue;
    } else if (c == '*') {
      std::fill(pattern.begin() + static_cast<std::ptrdiff_t>(at),
                pattern.begin() + static_cast<std::ptrdiff_t>(end), '?');
      field_done = true;
    } else {
      pattern[at++] = dos_upper(c);
    }
  }
  return true;
}

bool matches(const Pattern& mask, const Pattern& name) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  }
  return true;
}

// The attribute bits that restrict a search; read-only and archive never do.
constexpr std::uint8_t restricting = attr_hidden | attr_system | attr_volume | attr_directory;

// Whether a search asking for the restricting bits special finds an entry
// with these attributes: each of its restricting bits must be asked for.
bool found_by(std::uint8_t special, std::uint8_t attr) {
  return (attr & restricting & ~special) == 0;
}

void fill_record(const Entry& entry, SearchRec& rec) {
  rec.attr = entry.attr;
  rec.time = entry.time;
  rec.size = entry.size;
  rec.name = entry.short_name;
}

constexpr int drive_c = 3, drive_d = 4;

int current_drive() {
  return drive_d_root.empty() ? drive_c : drive_d;
}

// The entry of a host directory with this host name, listed into entries;
// null when it is not there or the directory cannot be read.
const Entry* host_entry(const std::string& dir, std::string_view name,
                        std::vector<Entry>& entries) {
  if (!list_directory(dir, entries)) return nullptr;
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& e) { return e.host_name == name; });
  return found == entries.end() ? nullptr : &*found;
}

// The DOS path on drive C: of a host directory, "C:\HOME\ANN", each
// component by its 8.3 name.
std::string c_drive_path(const std::string& host) {
  std::string text = "C:";
  std::string parent = "/";
  std::vector<Entry> entries;
  std::size_t at = 1;
  while (at < host.size()) {
    const auto slash = std::min(host.find('/', at), host.size());
    const std::string name = host.substr(at, slash - at);
    const Entry* entry = host_entry(parent, name, entries);
    text += "\\";
    if (entry) {
      text += entry->short_name;
    } else { // a directory that cannot be listed: the name as it would be alone
      bool exact = false;
      const std::string upper = dos_upper(dos_text(name, exact));
      AliasSearches searches;
      text += exact && is_short_name(upper) ? upper : make_alias(upper, {}, searches);
    }
    parent = join(parent, name);
    at = slash + 1;
  }
  if (text.size() == 2) text += "\\";
  return text;
}

// Where a drive's paths start on the host: its root, and its current
// directory (empty when it cannot be read). C:'s current directory is the
// working directory, unless that is drive D:, which is then current.
struct Drive {
  std::string root;
  std::string current;
};

// The drive a DOS path names ("X:" in front, else the current drive), with
// its letter taken off the path. False for a drive that is not there.
bool take_drive(std::string_view& path, Drive& drive) {
  int number = current_drive();
  if (path.size() >= 2 && path[1] == ':') {
    number = dos_upper(path[0]) - 'A' + 1;
    path.remove_prefix(2);
  }
  if (number == drive_d && !drive_d_root.empty()) {
    drive = {drive_d_root, drive_d_root};
    return true;
  }
  if (number != drive_c) return false;
  drive.root = "/";
  drive.current = "/";
  if (drive_d_root.empty() && !working_directory(drive.current)) drive.current.clear();
  return true;
}

struct Resolved {
  std::string host;
  bool drive_root = false; // the root of its drive, which has no "." and ".."
};

// Maps a DOS path onto the host: from the drive's root after a separator,
// else from its current directory; ".." never leaves the drive's root.
int resolve(std::string_view dos_path, bool for_create, Resolved& resolved) {
  std::string_view path = dos_path;
  Drive drive;
  if (!take_drive(path, drive)) return dos_path_not_found;
  std::string dir = !path.empty() && is_separator(path.front()) ? drive.root : drive.current;
  if (dir.empty()) return dos_path_not_found;
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto end = std::find_if(path.begin(), path.end(), is_separator);
    const auto length = static_cast<std::size_t>(end - path.begin());
    if (length > 0) parts.push_back(path.substr(0, length));
    path.remove_prefix(std::min(path.size(), length + 1));
  }
  if (parts.empty() && dos_path.empty()) return dos_file_not_found;
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string_view part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      if (dir != drive.root) dir = parent_of(dir);
      continue;
    }
    if (has_wildcard(part)) return dos_path_not_found;
    std::string host_name;
    bool directory = false;
    const int found = look_up(dir, part, entries, host_name, directory);
    if (found == dos_path_not_found) return found;
    if (found != dos_ok) {
      if (!last) return dos_path_not_found;
      if (!for_create) return dos_file_not_found;
      dir = join(dir, host_text(part));
      break;
    }
    if (!last && !directory) return dos_path_not_found;
    dir = join(dir, host_name);
  }
  resolved.drive_root = dir == drive.root;
  resolved.host = std::move(dir);
  return dos_ok;
}

} // namespace

void reset_dos() {
  searches.clear();
  next_search = 0;
  drive_d_root.clear();
}

bool from_host_text(std::string_view text, std::string& dos) {
  bool exact = true;
  dos = dos_text(text, exact);
  return exact;
}

std::string short_path_of(std::string_view host_path) {
  std::string dir = "/";
  if (!host_path.starts_with('/') && !working_directory(dir)) return "";
  std::string typed;
  std::vector<Entry> entries;
  for (;;) {
    const auto slash = host_path.find('/');
    const std::string_view name = host_path.substr(0, slash);
    if (name.empty() || name == "." || name == "..") {
      typed += name;
      if (name == "..") dir = parent_of(dir);
    } else {
      const Entry* entry = host_entry(dir, name, entries);
      if (!entry) return "";
      typed += host_text(entry->short_name);
      dir = join(dir, entry->host_name);
    }
    if (slash == std::string_view::npos) return typed;
    typed += '/';
    host_path.remove_prefix(slash + 1);
  }
}

bool substitute_deep_current_dir() {
  std::string host;
  if (!working_directory(host) || !drive_d_root.empty()) return false;
  // The path is measured in full, as a Str<255> would cut it. Every file in
  // the directory must fit with it (its mask "*.*" then fits too).
  if (c_drive_path(host).size() + 1 + longest_short_name <= max_dos_path) return false;
  drive_d_root = host;
  return true;
}

std::string current_dir_failure() {
  std::string host;
  if (working_directory(host)) return "";
  return std::strerror(errno);
}

std::string listing_failure(std::string_view dos_dir) {
  Resolved resolved;
  if (resolve(dos_dir.empty() ? "." : dos_dir, false, resolved) != dos_ok) return "";
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(resolved.host.c_str()), ::closedir);
  return stream || errno == ENOTDIR ? "" : std::strerror(errno);
}

int resolve_path(std::string_view dos_path, bool for_create, std::string& host_path) {
  Resolved resolved;
  if (const int err = resolve(dos_path, for_create, resolved); err != dos_ok) return err;
  host_path = resolved.host;
  return dos_ok;
}

int get_current_dir(int drive, Str<255>& dir) {
  if (drive == 0) drive = current_drive();
  if (drive == drive_d && !drive_d_root.empty()) {
    dir = "D:\\";
    return dos_ok;
  }
  if (drive != drive_c) return dos_invalid_drive;
  if (!drive_d_root.empty()) {
    dir = "C:\\";
    return dos_ok;
  }
  std::string host;
  if (!working_directory(host)) return dos_invalid_drive;
  dir = c_drive_path(host);
  return dos_ok;
}

int find_first(std::string_view path, std::uint8_t attributes, SearchRec& rec) {
  if (rec.handle >= 0) searches.erase(rec.handle);
  rec.handle = -1;
  std::size_t split = path.find_last_of("\\/");
  if (split == std::string_view::npos)
    split = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
  const std::string_view dir_part =
      split == std::string_view::npos ? "" : path.substr(0, split + 1);
  const std::string_view mask = split == std::string_view::npos ? path : path.substr(split + 1);
  Resolved resolved;
  if (has_wildcard(dir_part) || resolve(dir_part.empty() ? "." : dir_part, false, resolved) != 0)
    return dos_path_not_found;
  const std::string& dir = resolved.host;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dos_path_not_found;
  if (mask.empty()) return dos_no_more_files;
  Pattern wanted{};
  if (!pattern_of(mask, wanted)) return dos_file_not_found;
  const std::uint8_t special = attributes & restricting;
  // A search for the volume label alone finds nothing, as the host has none.
  if (special == attr_volume) return dos_no_more_files;

  Search search;
  std::vector<Entry> entries;
  if (!resolved.drive_root) {
    for (const char* dots : {".", ".."}) {
      Entry entry;
      entry.host_name = dots;
      entry.short_name = dots;
      if (describe_entry(AT_FDCWD, (dots[1] ? parent_of(dir) : dir).c_str(), entry)) {
        entry.attr = attr_directory;
        entries.push_back(std::move(entry));
      }
    }
  }
  std::vector<Entry> listed;
  if (!list_directory(dir, listed)) return dos_path_not_found;
  entries.reserve(entries.size() + listed.size());
  std::move(listed.begin(), listed.end(), std::back_inserter(entries));
  search.matches.reserve(entries.size());
  const auto wanted_entry = [&](const Entry& entry) { return found_by(special, entry.attr); };
  const OwnedFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (Entry& entry : entries) {
    Pattern name{};
    pattern_of(entry.short_name, name);
    if (!wanted_entry(entry) || !matches(wanted, name)) continue;
    if (!entry.described &&
        (!describe_entry(dir_fd.get(), entry.host_name.c_str(), entry) || !wanted_entry(entry)))
      continue;
    search.matches.push_back(std::move(entry));
  }
  if (search.matches.empty()) return dos_no_more_files;
  if (searches.size() >= max_searches) searches.erase(searches.begin());
  rec.handle = next_search++;
  searches[rec.handle] = std::move(search);
  return find_next(rec);
}

SearchFilter::SearchFilter(std::string_view mask, std::uint8_t attributes)
    : special_(attributes & restricting) {
  finds_any_ = !mask.empty() && special_ != attr_volume && pattern_of(mask, pattern_);
}

bool SearchFilter::finds(const SearchRec& rec) const {
  if (!finds_any_ || !found_by(special_, rec.attr)) return false;
  Pattern name{};
  pattern_of(rec.name.view(), name);
  return matches(pattern_, name);
}

int find_next(SearchRec& rec) {
  const auto it = searches.find(rec.handle);
  if (it == searches.end()) return dos_no_more_files;
  Search& search = it->second;
  if (search.next == search.matches.size()) {
    searches.erase(it);
    return dos_no_more_files;
  }
  fill_record(search.matches[search.next++], rec);
  return dos_ok;
}

} // namespace platform
