// Fuzz target of the DOS name layer (platform/dos.cpp).
//
// The input builds a small directory tree of host names in a private
// temporary directory, then names DOS paths to resolve and masks to search
// there. Its records are separated by NUL bytes, which no host name holds:
//   byte 0          bit 0: the work directory is deep enough to be drive D:
//   entry records   up to the first empty record: a kind byte, then the
//                   host name ('/' is read as '\'). Kind bits 0-1: 0 file,
//                   1 directory, 2 symbolic link to the entry before it,
//                   3 dangling symbolic link; bits 2-4: the directory made
//                   before it that holds it (0 the work directory).
//   query records   a kind byte, then a DOS path in code page 437. Kind bit
//                   0: search with the path as a mask, with the next byte
//                   as the attributes; else resolve, for a new file when
//                   bit 1 is set.
// Bits 5-7 of a kind byte mean nothing, so that it need not be NUL: 20h is
// a file at the top, or a look-up. Archive (20h) never restricts a search,
// so 20h stands for "no attributes" as well.
// Checks:
// - every entry a search lists has exactly one 8.3 name, valid under DOS
//   rules and unique in its directory regardless of case; every host entry
//   but a broken link is listed;
// - the same entries made in another order get the same names;
// - an entry's 8.3 name, in any case, resolves to that entry's host file and
//   no other;
// - a path resolves to what its drive and components say, as a model walks
//   them: ".." never past the drive's root, each component to the entry whose
//   8.3 name or host name it is, a new last component kept as typed;
// - a search finds exactly the entries that match its mask and attributes;
// - a filter over one wide search finds what a search of its own finds;
// - a host name is spelled in code page 437 exactly when it can be, and the
//   8.3 path given for one it cannot spell leads to it;
// - the current directory's DOS name leads back to the work directory.
// A violated check aborts with a message.
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/internal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t max_entries = 16;
constexpr std::size_t max_queries = 12;
constexpr std::uint8_t listed_attributes = 0x37; // all but the volume label

std::string base_dir;    // the private temporary directory
std::string shallow_dir; // holds the work directory on drive C:
std::string deep_dir;    // holds it where its DOS path passes 80 characters
int home = -1;           // the directory the fuzzer was started in, open

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code < 0x7F && c != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] void fail(const std::string& what, std::string_view detail = {}) {
  if (home >= 0 && ::fchdir(home) != 0) std::abort();
  std::fprintf(stderr, "\n*** names_fuzz: %s\n", what.c_str());
  if (!detail.empty()) std::fprintf(stderr, "    [%s]\n", printable(detail).c_str());
  std::abort();
}

// --- The rules the layer must keep, written out again -------------------

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

char upper(char c) {
  static constexpr std::string_view lower = "\x87\x81\x82\x84\x86\x91\x94\xA4";
  static constexpr std::string_view capital = "\x80\x9A\x90\x8E\x8F\x92\x99\xA5";
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  const auto at = lower.find(c);
  return at == std::string_view::npos ? c : capital[at];
}

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) { return upper(c); });
  return out;
}

bool legal_short_char(char c) {
  static constexpr std::string_view specials = "!#$%&'()-@^_`{}~";
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         static_cast<unsigned char>(c) >= 0x80 || specials.find(c) != std::string_view::npos;
}

bool valid_short_name(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  static const std::set<std::string_view> devices = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  const bool device = devices.contains(base) ||
                      (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
                       base[3] >= '1' && base[3] <= '9');
  return !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
         (dot == std::string_view::npos || !ext.empty()) &&
         std::all_of(base.begin(), base.end(), legal_short_char) &&
         std::all_of(ext.begin(), ext.end(), legal_short_char) && !device;
}

// A host name in code page 437, or nothing when the code page cannot spell
// it (not UTF-8, or a character it lacks).
std::optional<std::string> spelled(std::string_view host) {
  std::string out;
  for (std::size_t i = 0; i < host.size();) {
    const auto lead = static_cast<unsigned char>(host[i]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    if (length == 0 || i + length > host.size()) return std::nullopt;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(host[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = code << 6 | (next & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
      return std::nullopt;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else {
      const int byte = platform::unicode_to_cp437(code);
      if (byte < 0x80) return std::nullopt;
      out += static_cast<char>(byte);
    }
    i += length;
  }
  return out;
}

// A typed DOS name as the host name a new file gets.
std::string host_spelling(std::string_view dos) {
  std::string out;
  for (const char c : dos) {
    const auto code = static_cast<std::uint8_t>(c);
    out += code < 0x80 ? std::string(1, c) : platform::cp437_to_utf8(code);
  }
  return out;
}

using Pattern = std::array<char, 11>;

// The 11-byte form of a name or mask as find-first compares them.
std::optional<Pattern> pattern_of(std::string_view name) {
  Pattern out;
  out.fill(' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), out.begin());
    return out;
  }
  if (name.ends_with('.')) name.remove_suffix(1);
  if (name.empty() || name.front() == '.' || std::count(name.begin(), name.end(), '.') > 1)
    return std::nullopt;
  const auto dot = name.find('.');
  const auto fill = [&](std::string_view part, std::size_t from, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(from + i),
                  out.begin() + static_cast<std::ptrdiff_t>(from + width), '?');
        return;
      }
      out[from + i] = upper(part[i]);
    }
  };
  fill(name.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(name.substr(dot + 1), 8, 3);
  return out;
}

bool mask_matches(const Pattern& mask, const Pattern& name) {
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  return true;
}

// --- The directory the input builds ---------------------------------------

struct Made {
  int kind;
  std::string parent; // host directory
  std::string name;
  std::string target; // of a link
};

struct Listed {
  std::string short_name;
  std::uint8_t attr;
  bool operator==(const Listed&) const = default;
};

std::vector<Listed> search(const std::string& path, std::uint8_t attributes, int& error) {
  std::vector<Listed> found;
  platform::SearchRec rec;
  for (error = platform::find_first(path, attributes, rec); error == 0;
       error = platform::find_next(rec)) {
    found.push_back({rec.name.str(), rec.attr});
  }
  if (error != platform::dos_no_more_files && !found.empty())
    fail("a search ended with error " + std::to_string(error), path);
  return found;
}

std::string join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string parent_of(const std::string& dir) {
  const auto slash = dir.rfind('/');
  return slash == 0 ? "/" : dir.substr(0, slash);
}

// What the layer says a host directory holds: each entry's 8.3 name,
// attributes and host name, in the order of the search.
struct Entry {
  std::string short_name;
  std::uint8_t attr;
  std::string host_name;
};

class World {
public:
  World(std::string root, bool drive_d) : root_(std::move(root)), drive_d_(drive_d) {}

  const std::string& root() const { return root_; }

  // The entries of a host directory with this DOS name, each matched to its
  // host name by resolving its 8.3 name; checked on the way.
  const std::vector<Entry>& listing(const std::string& host, const std::string& dos) {
    if (const auto known = listings_.find(host); known != listings_.end()) return known->second;
    const std::string prefix = dos.empty() || dos.ends_with('\\') ? dos : dos + "\\";
    int error = 0;
    const std::vector<Listed> found = search(prefix + "*.*", listed_attributes, error);
    std::vector<Entry> entries;
    std::set<std::string> names, hosts;
    for (const Listed& item : found) {
      if (item.short_name == "." || item.short_name == "..") continue;
      if (!valid_short_name(item.short_name) || upper(item.short_name) != item.short_name)
        fail("an invalid 8.3 name", item.short_name);
      if (!names.insert(item.short_name).second) fail("an 8.3 name twice", item.short_name);
      // In lower case, so that one look-up shows both that the name leads to
      // its entry and that it does regardless of case.
      std::string lower = item.short_name;
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      std::string resolved;
      if (platform::resolve_path(prefix + lower, false, resolved) != 0)
        fail("a listed name does not resolve", prefix + lower);
      if (parent_of(resolved) != host)
        fail("a listed name resolves outside its directory", resolved);
      const std::string host_name = resolved.substr(host == "/" ? 1 : host.size() + 1);
      if (!hosts.insert(host_name).second) fail("two 8.3 names for one host entry", resolved);
      entries.push_back({item.short_name, item.attr, host_name});
    }
    return listings_[host] = std::move(entries);
  }

  // The host entries of a directory of the work tree that a listing must
  // show: all but broken links.
  static std::set<std::string> host_entries(const std::string& host) {
    std::set<std::string> out;
    for (const auto& item : fs::directory_iterator(host)) {
      struct stat st {};
      if (::stat(item.path().c_str(), &st) == 0) out.insert(item.path().filename().string());
    }
    return out;
  }

  // A model of resolving a DOS path: the host path and its DOS name, or the
  // DOS error. A walk that leaves the private directory is not followed
  // (others change the directories there), and is not known.
  struct Walk {
    int error = 0;
    bool known = true;
    std::string host;
    std::string dos; // empty or with a final '\'; relative from C:'s current directory
    bool directory = true;
    bool drive_root = false;
  };
  static Walk failed(int error) {
    Walk walk;
    walk.error = error;
    return walk;
  }
  static Walk unknown() {
    Walk walk;
    walk.known = false;
    return walk;
  }

  Walk walk(std::string_view path, bool for_create) {
    Walk out;
    const std::string_view whole = path;
    bool on_d = drive_d_;
    if (path.size() >= 2 && path[1] == ':') {
      const char letter = upper(path[0]);
      if (letter != 'C' && !(letter == 'D' && drive_d_))
        return failed(platform::dos_path_not_found);
      on_d = letter == 'D';
      path.remove_prefix(2);
    }
    const std::string drive_root = on_d ? root_ : "/";
    std::string dos = on_d ? "D:\\" : "C:\\";
    std::string host = drive_root;
    if ((path.empty() || !is_separator(path.front())) && !on_d && !drive_d_) {
      // C:'s current directory is the work directory, named from there (a
      // name from the root would list the host's directories on the way).
      host = root_;
      dos.clear();
    }
    if (whole.empty()) return failed(platform::dos_file_not_found);
    std::vector<std::string_view> parts;
    while (!path.empty()) {
      const auto end = std::find_if(path.begin(), path.end(), is_separator);
      const auto length = static_cast<std::size_t>(end - path.begin());
      if (length > 0) parts.push_back(path.substr(0, length));
      path.remove_prefix(std::min(path.size(), length + 1));
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const bool last = i + 1 == parts.size();
      const std::string_view part = parts[i];
      out.directory = true;
      if (!private_path(host)) return unknown();
      if (part == ".") continue;
      if (part == "..") {
        if (host != drive_root) {
          host = parent_of(host);
          if (dos.empty() || dos.ends_with("..\\"))
            dos += "..\\";
          else
            dos.erase(dos.size() > 1 ? dos.rfind('\\', dos.size() - 2) + 1 : 0);
        }
        continue;
      }
      if (part.find_first_of("*?") != std::string_view::npos)
        return failed(platform::dos_path_not_found);
      const Entry* entry = find(listing(host, dos), part);
      if (!entry) {
        if (!last) return failed(platform::dos_path_not_found);
        if (!for_create) return failed(platform::dos_file_not_found);
        host = join(host, host_spelling(part));
        out.directory = false;
        break;
      }
      const bool directory = entry->attr & platform::attr_directory;
      if (!last && !directory) return failed(platform::dos_path_not_found);
      host = join(host, entry->host_name);
      dos += entry->short_name + "\\";
      out.directory = directory;
    }
    out.known = private_path(host);
    out.drive_root = host == drive_root;
    out.host = host;
    out.dos = dos;
    return out;
  }

private:
  static bool private_path(const std::string& host) {
    return host == base_dir || host.starts_with(base_dir + "/");
  }

  // The entry a DOS name stands for: its 8.3 name, else its host name as
  // typed, else its host name in any case (the first in byte order).
  static const Entry* find(const std::vector<Entry>& entries, std::string_view name) {
    const std::string wanted = upper(name);
    for (const Entry& entry : entries)
      if (entry.short_name == wanted) return &entry;
    const Entry* any_case = nullptr;
    for (const Entry& entry : entries) {
      const auto text = spelled(entry.host_name);
      if (!text) continue;
      if (*text == name) return &entry;
      if (upper(*text) == wanted && (!any_case || entry.host_name < any_case->host_name))
        any_case = &entry;
    }
    return any_case;
  }

  std::string root_;
  bool drive_d_;
  std::map<std::string, std::vector<Entry>> listings_;
};

// --- Building and checking --------------------------------------------------

std::vector<std::string_view> records_of(std::string_view bytes) {
  std::vector<std::string_view> records;
  while (true) {
    const auto end = bytes.find('\0');
    records.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) return records;
    bytes.remove_prefix(end + 1);
  }
}

void make(const Made& made) {
  const std::string path = made.parent + "/" + made.name;
  switch (made.kind) {
  case 0: {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    break;
  }
  case 1: ::mkdir(path.c_str(), 0755); break;
  default: [[maybe_unused]] const int ignored = ::symlink(made.target.c_str(), path.c_str()); break;
  }
}

// The entries the records ask for, each in a directory made before it.
std::vector<Made> build(const std::vector<std::string_view>& records, std::size_t& at,
                        const std::string& work) {
  std::vector<Made> made;
  std::vector<std::string> dirs = {work};
  for (; at < records.size() && !records[at].empty(); ++at) {
    if (made.size() == max_entries) continue;
    const std::string_view record = records[at];
    const int kind = static_cast<unsigned char>(record[0]) & 3;
    const std::size_t parent = (static_cast<unsigned char>(record[0]) >> 2 & 7) % dirs.size();
    std::string name(record.substr(1, 255));
    std::replace(name.begin(), name.end(), '/', '\\');
    if (name.empty() || name == "." || name == "..") continue;
    Made entry{kind, dirs[parent], name, ""};
    if (kind == 2) entry.target = made.empty() ? "." : made.back().name;
    if (kind == 3) entry.target = "no such entry";
    struct stat st {};
    if (::lstat((entry.parent + "/" + name).c_str(), &st) == 0) continue;
    make(entry);
    if (kind == 1) dirs.push_back(entry.parent + "/" + name);
    made.push_back(std::move(entry));
  }
  return made;
}

// Every directory of the work tree: listed in full, its names resolving to
// its own entries, and a copy of its entries made in reverse order gives the
// same names.
void check_tree(World& world, const std::string& host, const std::string& dos) {
  const std::vector<Entry>& entries = world.listing(host, dos);
  std::set<std::string> listed;
  for (const Entry& entry : entries) listed.insert(entry.host_name);
  if (listed != World::host_entries(host)) fail("a listing does not show every host entry", dos);
  for (const Entry& entry : entries) {
    if (!(entry.attr & platform::attr_directory)) continue;
    struct stat st {};
    if (::lstat(join(host, entry.host_name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    check_tree(world, join(host, entry.host_name), dos + entry.short_name + "\\");
  }
}

void check_same_names_in_another_order(World& world, const std::vector<Made>& made,
                                       const std::string& work) {
  const std::string twin = parent_of(work) + "/TWIN";
  ::mkdir(twin.c_str(), 0755);
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    if (it->parent != work) continue;
    Made copy = *it;
    copy.parent = twin;
    make(copy);
  }
  const std::string dos_twin = "..\\TWIN";
  std::vector<std::string> first, second;
  for (const Entry& entry : world.listing(work, "")) first.push_back(entry.short_name);
  int error = 0;
  for (const Listed& item : search(dos_twin + "\\*.*", listed_attributes, error))
    if (item.short_name != "." && item.short_name != "..") second.push_back(item.short_name);
  if (first != second) fail("the same entries made in another order have other names");
}

// A filter over one wide search of the directory finds what the search of
// its own found.
void check_filter(const std::string& dos_dir, std::string_view mask, std::uint8_t attributes,
                  const std::vector<Listed>& found) {
  const platform::SearchFilter filter(mask, attributes);
  std::vector<Listed> filtered;
  platform::SearchRec rec;
  for (int error = platform::find_first(dos_dir + "*.*", platform::attr_any, rec); error == 0;
       error = platform::find_next(rec)) {
    if (filter.finds(rec)) filtered.push_back({rec.name.str(), rec.attr});
  }
  if (filtered != found)
    fail("a filter over a wider search finds other entries than a search of its own", mask);
}

void check_query(World& world, std::string_view record) {
  const auto kind = static_cast<unsigned char>(record[0]);
  std::string_view path = record.substr(1);
  if (kind & 1) {
    if (path.empty()) return;
    const auto attributes = static_cast<std::uint8_t>(path[0]);
    path.remove_prefix(1);
    std::size_t split = path.find_last_of("\\/");
    if (split == std::string_view::npos)
      split = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
    const std::string dir_part(split == std::string_view::npos ? "" : path.substr(0, split + 1));
    const std::string_view mask = split == std::string_view::npos ? path : path.substr(split + 1);
    int error = 0;
    const std::vector<Listed> found = search(std::string(path), attributes, error);
    const World::Walk dir = dir_part.find_first_of("*?") != std::string::npos
                                ? World::failed(platform::dos_path_not_found)
                                : world.walk(dir_part.empty() ? "." : dir_part, false);
    if (!dir.known) return;
    const std::uint8_t special = attributes & 0x1E;
    const auto pattern = pattern_of(mask);
    int expected = platform::dos_ok;
    if (dir.error != 0 || !dir.directory || !fs::is_directory(dir.host))
      expected = platform::dos_path_not_found;
    else if (mask.empty())
      expected = platform::dos_no_more_files;
    else if (!pattern)
      expected = platform::dos_file_not_found;
    else if (special == platform::attr_volume)
      expected = platform::dos_no_more_files;
    if (expected != platform::dos_path_not_found) check_filter(dir.dos, mask, attributes, found);
    if (expected != platform::dos_ok) {
      if (error != expected)
        fail("search error " + std::to_string(error) + ", not " + std::to_string(expected), path);
      return;
    }
    if (error != platform::dos_ok && error != platform::dos_no_more_files)
      fail("search error " + std::to_string(error), path);
    std::vector<std::string> wanted;
    if (!dir.drive_root && (special & platform::attr_directory)) {
      for (const char* dots : {".", ".."})
        if (mask_matches(*pattern, *pattern_of(dots))) wanted.push_back(dots);
    }
    for (const Entry& entry : world.listing(dir.host, dir.dos)) {
      if ((entry.attr & 0x1E & ~special) != 0) continue;
      if (mask_matches(*pattern, *pattern_of(entry.short_name))) wanted.push_back(entry.short_name);
    }
    std::vector<std::string> got;
    for (const Listed& item : found) got.push_back(item.short_name);
    if (got != wanted) fail("a search found other names than its mask and attributes say", path);
    return;
  }
  const bool for_create = kind & 2;
  std::string host = "unchanged";
  const int error = platform::resolve_path(path, for_create, host);
  const World::Walk expected = world.walk(path, for_create);
  if (!expected.known) return;
  if (error != expected.error)
    fail("resolve error " + std::to_string(error) + ", not " + std::to_string(expected.error),
         path);
  if (error != 0 && host != "unchanged") fail("a failed resolution changed its result", path);
  if (error == 0 && host != expected.host)
    fail("resolved to " + host + ", not " + expected.host, path);
}

// Host names as a command line gives them: spelled in code page 437 when it
// can, and otherwise reached through the 8.3 path that stands for them.
void check_host_names(const std::vector<Made>& made, const std::string& work) {
  for (const Made& entry : made) {
    const auto spelling = spelled(entry.name);
    std::string dos;
    if (platform::from_host_text(entry.name, dos) != spelling.has_value() ||
        (spelling && dos != *spelling))
      fail("the code page 437 spelling of a host name", entry.name);
    if (spelling) continue;
    const std::string relative =
        (entry.parent == work ? "" : entry.parent.substr(work.size() + 1) + "/") + entry.name;
    const std::string short_path = platform::short_path_of("./" + relative);
    struct stat st {};
    const bool listed = ::stat((work + "/" + relative).c_str(), &st) == 0;
    if (short_path.empty() == listed) fail("no 8.3 path, or one for a broken link", relative);
    if (!listed) continue;
    std::string host;
    if (!platform::from_host_text(short_path, dos) ||
        platform::resolve_path(dos, false, host) != 0 || host != work + "/" + relative)
      fail("an 8.3 path leads elsewhere: " + host, short_path);
  }
}

void remove_tree(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::remove_all(parent_of(dir) + "/TWIN", ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  // A valid 8.3 name reads as itself, whatever else the directory holds.
  std::string pattern = std::string(tmp) + "/LNXXXXXX";
  if (!::mkdtemp(pattern.data())) fail("cannot create a temporary directory");
  base_dir = pattern;
  shallow_dir = base_dir + "/S";
  deep_dir = base_dir;
  for (int i = 0; i < 9; ++i) deep_dir += "/ABCDEFGH";
  fs::create_directories(shallow_dir);
  fs::create_directories(deep_dir);
  home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (home < 0) fail("cannot open the start directory");
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(base_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool drive_d = bytes[0] & 1;
  const std::string work = (drive_d ? deep_dir : shallow_dir) + "/WORK";
  remove_tree(work);
  if (::mkdir(work.c_str(), 0755) != 0 || ::chdir(work.c_str()) != 0)
    fail("cannot make the work directory");
  // The DOS layer's own start: a whole machine would cost each run more
  // than the names do.
  platform::reset_dos();
  if (drive_d && !platform::substitute_deep_current_dir())
    fail("a deep work directory is not drive D:");

  const std::vector<std::string_view> records = records_of(bytes.substr(1));
  std::size_t at = 0;
  const std::vector<Made> made = build(records, at, work);
  // The current directory's name leads back to it (on drive C: by ".", as
  // its name from the root would cost each run listings of the host's
  // directories on the way).
  platform::Str<255> current = ".", drive_c;
  if (drive_d && (platform::get_current_dir(0, current) != 0 || current.view() != "D:\\" ||
                  platform::get_current_dir(3, drive_c) != 0 || drive_c.view() != "C:\\"))
    fail("the deep work directory does not read as D:\\ beside C:\\", current.view());
  if (!drive_d && platform::get_current_dir(4, current) != platform::dos_invalid_drive)
    fail("a drive D: without a deep work directory");
  std::string host;
  if (platform::resolve_path(current.view(), false, host) != 0 || host != work)
    fail("the current directory's name leads to " + host, current.view());

  World world(work, drive_d);
  check_tree(world, work, drive_d ? "D:\\" : "");
  check_host_names(made, work);
  if (!drive_d) check_same_names_in_another_order(world, made, work);
  std::size_t queries = 0;
  for (++at; at < records.size() && queries < max_queries; ++at, ++queries)
    if (!records[at].empty()) check_query(world, records[at]);
  if (::fchdir(home) != 0) fail("cannot go back to the start directory");
  remove_tree(work);
  return 0;
}
