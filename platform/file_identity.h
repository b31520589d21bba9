// Which host file a DOS name leads to, for the checks that keep a run from
// emptying or mixing the files it reads and writes.
//
// Two names lead to the same file when both exist as one host file (device
// and inode), or when neither exists yet and both would be created under the
// same name in the same directory (DOS names match without regard to case,
// so one would later open the other). Symbolic links are followed, dangling
// ones too: a link to a file not there yet leads where writing through it
// would create that file.
#pragma once

#include <string_view>

namespace platform {

bool file_exists(std::string_view dos_name);
bool same_file(std::string_view a_dos_name, std::string_view b_dos_name);

} // namespace platform
