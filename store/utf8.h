#pragma once

#include <string_view>

namespace tonnelix {

// True when `text` is well-formed UTF-8: no stray or overlong sequence, no surrogate, nothing
// past U+10FFFF.
bool is_utf8(std::string_view text);

}  // namespace tonnelix
