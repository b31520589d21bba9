#include "platform/written_file.h"

#include "platform/dos.h"
#include "platform/run_lock.h"
#include "platform/stop_signals.h"
#include "platform/text_file.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view temporary_suffix = ".larder-tmp";

// As many links in a row as the host follows itself.
constexpr int max_link_hops = 40;

// ".NAME.larder-tmp"; for a name too long for that, its start, "~" and a
// hash of the whole name, so that each name still has one of its own.
std::string temporary_name_of(std::string_view name) {
  std::string temporary = "." + std::string(name) + std::string(temporary_suffix);
  if (temporary.size() <= NAME_MAX) return temporary;
  std::uint64_t hash = 14695981039346656037ull; // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  const std::size_t kept = NAME_MAX - 2 - 16 - temporary_suffix.size();
  return "." + std::string(name.substr(0, kept)) + "~" + hex + std::string(temporary_suffix);
}

class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

private:
  int fd_;
};

// A sticky directory that everyone may write, such as /tmp: other users'
// files and links there are not the user's to follow or write.
bool shared(const struct stat& directory) {
  return (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH);
}

bool foreign(const struct stat& st, const struct stat& directory) {
  static const uid_t user = ::geteuid();
  return shared(directory) && st.st_uid != user && st.st_uid != directory.st_uid;
}

// Where a name's writes land: the final file's directory and name, and what
// is there.
struct Target {
  int io_result = io_ok;
  Refusal refusal = Refusal::none;
  Fd directory;
  struct stat directory_st {};
  std::string name;
  bool exists = false;
  struct stat st {};
};

void split(const std::string& path, std::string& directory, std::string& name) {
  const auto slash = path.rfind('/');
  directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the name's links, as far as the rules allow.
void locate(std::string_view dos_name, NameFrom from, Target& target) {
  std::string path;
  if (const int error = resolve_path(dos_name, true, path); error != 0) {
    target.io_result = error;
    return;
  }
  for (int hop = 0;; ++hop) {
    if (hop > max_link_hops) {
      target.io_result = io_path_not_found;
      return;
    }
    std::string directory;
    split(path, directory, target.name);
    target.directory.reset(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (target.directory.get() < 0 || ::fstat(target.directory.get(), &target.directory_st) != 0) {
      target.io_result = io_result_from_errno(errno, true);
      return;
    }
    if (::fstatat(target.directory.get(), target.name.c_str(), &target.st, AT_SYMLINK_NOFOLLOW) !=
        0) {
      if (errno != ENOENT) target.io_result = io_result_from_errno(errno, true);
      return;
    }
    if (!S_ISLNK(target.st.st_mode)) break;
    if (from == NameFrom::program) {
      target.refusal = Refusal::link;
      return;
    }
    if (foreign(target.st, target.directory_st)) {
      target.refusal = Refusal::foreign_link;
      return;
    }
    std::string link(static_cast<std::size_t>(target.st.st_size) + 1, '\0');
    const ssize_t n =
        ::readlinkat(target.directory.get(), target.name.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
      target.io_result = io_path_not_found;
      return;
    }
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : directory + "/" + link;
  }
  target.exists = true;
  if (S_ISDIR(target.st.st_mode))
    target.io_result = io_access_denied; // DOS refuses to open a directory as a file
  else if (from == NameFrom::program && !S_ISREG(target.st.st_mode))
    target.refusal = Refusal::not_regular;
  else if (foreign(target.st, target.directory_st))
    target.refusal = Refusal::foreign_file;
}

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in the directory is still the file open as fd.
bool still_named(int directory, const std::string& name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &open) == 0 && same_inode(named, open);
}

// Opens an existing regular file of the user's in the directory and takes
// its lock, when nobody holds it and the name is still that file's: a
// temporary file a program left when it ended. Its descriptor, or -1 with
// the reason in held (a program that runs holds it) or errno.
int take_left_file(int directory, const std::string& name, bool& held) {
  held = false;
  Fd fd(::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return -1;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    errno = EACCES; // not one of the user's temporary files
    return -1;
  }
  // Without locks nothing tells a live writer from an ended one: the file
  // goes, and the writer's own rename later fails as a write error would.
  held = try_lock(fd.get()) == LockResult::held;
  if (held) return -1;
  if (!still_named(directory, name, fd.get())) {
    errno = ENOENT; // gone meanwhile, or another file now
    return -1;
  }
  return fd.release();
}

// Waits for the lock of a file this program has just created: whoever else
// holds it only checks whether it was left by an ended program, and lets go
// at once.
LockResult wait_for_lock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX) == 0) return LockResult::taken;
    if (errno != EINTR || stop_requested()) return LockResult::not_offered;
  }
}

// Creates the temporary file of the name in the directory, locked. A
// temporary file of the name that a program left when it ended is removed
// first; one that a running program holds gives io_lock_violation.
int create_temporary(int directory, const std::string& temporary, WrittenFile& file, int& fd_out) {
  // Each round either creates the file or removes one left behind; another
  // program that does the same at once only makes a round more.
  for (int round = 0; round < 100; ++round) {
    Fd fd(::openat(directory, temporary.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd.get() >= 0) {
      file.unlocked = wait_for_lock(fd.get()) == LockResult::not_offered;
      if (!still_named(directory, temporary, fd.get())) continue; // taken for a left one
      fd_out = fd.release();
      return io_ok;
    }
    if (errno != EEXIST) return io_result_from_errno(errno, true);
    bool held = false;
    const Fd left(take_left_file(directory, temporary, held));
    if (held) return io_lock_violation;
    if (left.get() < 0) {
      if (errno == ENOENT) continue;
      return io_access_denied;
    }
    if (::unlinkat(directory, temporary.c_str(), 0) != 0) return io_result_from_errno(errno, true);
  }
  return io_lock_violation;
}

// Opens the final file itself, locked; a regular one is emptied when it is
// first written out, so that a run that ends before leaves it as it was.
int open_in_place(const Target& target, NameFrom from, WrittenFile& file, int& fd_out) {
  // A file of the program's own is regular: no open of it waits, even if a
  // pipe took its place since it was checked.
  const int flags =
      O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (from == NameFrom::program ? O_NONBLOCK : 0);
  Fd fd(::openat(target.directory.get(), target.name.c_str(), flags));
  if (fd.get() < 0) return io_result_from_errno(errno, true);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return io_result_from_errno(errno, true);
  if (from == NameFrom::program && !S_ISREG(st.st_mode)) return io_access_denied;
  if (S_ISREG(st.st_mode)) {
    const LockResult lock = try_lock(fd.get());
    if (lock == LockResult::held) return io_lock_violation;
    file.unlocked = lock == LockResult::not_offered;
    file.empty_first = true;
  }
  fd_out = fd.release();
  return io_ok;
}

// Whether the existing file may be written: a rename must not replace one
// that an open for writing would be refused.
int writable(const Target& target) {
  const Fd fd(::openat(target.directory.get(), target.name.c_str(),
                       O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return fd.get() >= 0 ? io_ok : io_result_from_errno(errno, true);
}

// The replaced file's owner where this program may give it, and its mode.
void take_owner_and_mode(int fd, const struct stat& replaced) {
  bool given = ::fchown(fd, replaced.st_uid, replaced.st_gid) == 0;
  if (!given) given = ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0;
  static_cast<void>(given); // the user's own, where it may not be given
  ::fchmod(fd, replaced.st_mode & 07777);
}

} // namespace

bool is_temporary_name(std::string_view host_name) {
  return host_name.size() > temporary_suffix.size() + 1 && host_name.front() == '.' &&
         host_name.ends_with(temporary_suffix);
}

WriteCheck check_write(std::string_view dos_name, NameFrom from) {
  Target target;
  locate(dos_name, from, target);
  if (target.refusal != Refusal::none) return {io_access_denied, target.refusal};
  if (target.io_result != io_ok) return {target.io_result, Refusal::none};
  if (!target.exists) {
    // A new file: its directory must take it.
    const bool creatable = ::faccessat(target.directory.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
    return {creatable ? io_ok : io_result_from_errno(errno, true), Refusal::none};
  }
  if (!S_ISREG(target.st.st_mode)) return {}; // a pipe or device: opening it may wait
  return {writable(target), Refusal::none};
}

int open_written(std::string_view dos_name, NameFrom from, WrittenFile& file, int& fd) {
  let_go(file);
  Target target;
  locate(dos_name, from, target);
  if (target.refusal != Refusal::none) return io_access_denied;
  if (target.io_result != io_ok) return target.io_result;
  const bool regular = !target.exists || S_ISREG(target.st.st_mode);
  if (!regular || (target.exists && target.st.st_nlink > 1))
    return open_in_place(target, from, file, fd);
  if (target.exists) {
    if (const int result = writable(target); result != io_ok) return result;
  }
  const std::string temporary = temporary_name_of(target.name);
  const int created = create_temporary(target.directory.get(), temporary, file, fd);
  if (created == io_lock_violation) return created;
  if (created != io_ok) {
    // A directory that takes no new file may still let its files be written.
    return target.exists ? open_in_place(target, from, file, fd) : created;
  }
  if (target.exists) take_owner_and_mode(fd, target.st);
  file.directory = target.directory.release();
  file.name = target.name;
  file.temporary_name = temporary;
  return io_ok;
}

bool put_in_place(WrittenFile& file) {
  if (file.temporary_name.empty()) return true;
  if (::renameat(file.directory, file.temporary_name.c_str(), file.directory, file.name.c_str()) !=
      0)
    return false;
  file.temporary_name.clear();
  return true;
}

void let_go(WrittenFile& file) {
  if (!file.temporary_name.empty()) ::unlinkat(file.directory, file.temporary_name.c_str(), 0);
  if (file.directory >= 0) ::close(file.directory);
  file.directory = -1;
  file.name.clear();
  file.temporary_name.clear();
  file.unlocked = false;
  file.empty_first = false;
}

void remove_left_temporary_files(std::string_view dos_name, NameFrom from) {
  Target target;
  locate(dos_name, from, target);
  if (target.directory.get() < 0) return;
  Fd listing(::openat(target.directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing.get() < 0) return; // a directory that cannot be listed keeps them
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::fdopendir(listing.get()), ::closedir);
  if (!stream) return;
  listing.release(); // the stream's now
  const int directory = target.directory.get();
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string name = entry->d_name;
    if (!is_temporary_name(name)) continue;
    bool held = false;
    const Fd left(take_left_file(directory, name, held));
    if (left.get() >= 0) ::unlinkat(directory, name.c_str(), 0);
  }
}

} // namespace platform
