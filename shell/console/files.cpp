/*
 * Opens text files by name, reducing the platform's I/O result to success or failure without the
 * cause.
 */
#include "shell/console/console.h"

namespace shell {

bool open_for_writing(platform::TextFile& file, std::string_view name) {
  return platform::open_write(file, name) == platform::io_ok;
}

bool open_for_reading(platform::TextFile& file, std::string_view name) {
  return platform::open_read(file, name) == platform::io_ok;
}

} // namespace shell
