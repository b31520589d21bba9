#include "platform/file_identity.h"

#include "platform/dos.h"

#include <cctype>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Where a DOS name lands on the host.
struct HostFile {
  bool resolved = false;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string directory; // host directory and final name, for a file not there yet
  std::string name;
};

// As many links in a row as the host follows itself.
constexpr int max_link_hops = 40;

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the symbolic link at path points, relative to the link's directory;
// empty when path is no link.
std::string link_target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
  std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {};
  target.resize(static_cast<std::size_t>(n));
  return target.front() == '/' ? target : directory_of(path) + target;
}

// A file not there yet is where the last link in the chain (if any) would
// create it: a dangling link is written through.
HostFile locate(std::string_view dos_name) {
  HostFile file;
  std::string host_path;
  if (resolve_path(dos_name, true, host_path) != 0) return file;
  file.resolved = true;
  for (int hop = 0;; ++hop) {
    struct stat st {};
    if (::stat(host_path.c_str(), &st) == 0) {
      file.exists = true;
      file.device = st.st_dev;
      file.inode = st.st_ino;
      return file;
    }
    std::string target = hop < max_link_hops ? link_target(host_path) : std::string();
    if (target.empty()) break;
    host_path = std::move(target);
  }
  file.directory = directory_of(host_path);
  file.name = name_of(host_path);
  return file;
}

bool same_directory(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (std::toupper(ca) != std::toupper(cb)) return false;
  }
  return true;
}

} // namespace

bool file_exists(std::string_view dos_name) {
  return locate(dos_name).exists;
}

bool same_file(std::string_view a_dos_name, std::string_view b_dos_name) {
  const HostFile a = locate(a_dos_name), b = locate(b_dos_name);
  if (!a.resolved || !b.resolved || a.exists != b.exists) return false;
  if (a.exists) return a.device == b.device && a.inode == b.inode;
  return same_name(a.name, b.name) && same_directory(a.directory, b.directory);
}

} // namespace platform
