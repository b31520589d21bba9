// Where the writes to a named file land, and how they reach it without
// harm to other files.
//
// A name is followed to the file it leads to: a file of the program's own
// (a fixed name such as "QB2COL.TXT") never through a symbolic link and only
// to a regular file; a name the user gave through a link only where the
// kernel's protected_symlinks rule would follow it (the directory is not
// sticky and world-writable, or the link belongs to the user or to the
// directory's owner). In a sticky world-writable directory, such as /tmp, a
// file that belongs to neither the user nor the directory's owner is not
// written, as the kernel's protected_regular rule has it.
//
// A regular file is written under a temporary name in its own directory,
// ".NAME.larder-tmp", and renamed over NAME when the work is done, so that
// a program that dies before leaves the earlier file as it was. The
// temporary file is also the lock on the name: its writer holds an
// exclusive flock on it, so a second writer of the same file, from any
// directory, is refused, and a temporary file nobody holds was left by a
// program that has ended and may be removed. A file that a rename cannot
// replace is written in place: a pipe or device, a file with more than one
// hard link (a rename would break the link), and an existing file in a
// directory where no file can be created. In place, a regular file is locked
// itself, and emptied when it is first written out.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform {

// Whose name a file written has.
enum class NameFrom {
  program, // a fixed name of the program's own
  user,    // a name the user gave
};

// What keeps a file from being written, found before anything is created.
enum class Refusal {
  none,
  link,         // a file of the program's own that is a symbolic link
  not_regular,  // a file of the program's own that is a pipe, device or socket
  foreign_link, // a link of another user in a sticky world-writable directory
  foreign_file, // a file of another user in a sticky world-writable directory
};

// Whether a name could be written, found without creating or changing any
// file: the I/O result an open for writing would give (a pipe or device is
// taken as it is, since opening it may wait), or a refusal (with
// io_access_denied).
struct WriteCheck {
  int io_result = 0;
  Refusal refusal = Refusal::none;
};
WriteCheck check_write(std::string_view dos_name, NameFrom from);

// Where a file opened for writing goes when it is done.
struct WrittenFile {
  int directory = -1;         // the final file's directory (an O_PATH descriptor), or -1
  std::string name;           // the final file's name in it
  std::string temporary_name; // empty when written in place
  bool unlocked = false;      // the host offers no lock there: no other writer is refused
  bool empty_first = false;   // a regular file written in place, to be emptied at the first write
};

// Opens the name for writing as the text files do (see above), giving the
// descriptor to write to in fd; gives the I/O result, io_access_denied for a
// refusal, or io_lock_violation.
int open_written(std::string_view dos_name, NameFrom from, WrittenFile& file, int& fd);

// Renames the temporary file over the final name (nothing to do for a file
// written in place); false, with errno, when that failed. The file written
// stays open under its final name.
bool put_in_place(WrittenFile& file);

// Removes the temporary file of a file not put in place (the final name is
// left as it was) and lets go of its directory. The caller closes the file's
// own descriptor.
void let_go(WrittenFile& file);

// Removes, in the directory where the name's file is or would be written,
// the temporary files that programs which have ended left (those of a
// program that runs are locked, and stay).
void remove_left_temporary_files(std::string_view dos_name, NameFrom from);

// Whether a host name is one of the temporary files: never listed as a DOS
// entry, so that it neither shows nor changes the 8.3 names of the others.
bool is_temporary_name(std::string_view host_name);

} // namespace platform
