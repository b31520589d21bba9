// SHA-256 of a byte string, as lower-case hex, for tests that fix large
// outputs by their digest.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

std::string sha256_hex(std::string_view bytes);

} // namespace test_support
