// The platform's short strings (platform/short_string.h) and the operations
// on them that the converter uses, by their short names.
#pragma once

#include "platform/short_string.h"

namespace convert {

using platform::Str, platform::pos, platform::copy, platform::del, platform::insert,
    platform::repeated;

} // namespace convert
