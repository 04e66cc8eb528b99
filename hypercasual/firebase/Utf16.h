#pragma once
// Text lengths as UTF-16 counts them, for limits the analytics side keeps in
// UTF-16 units while the code holds UTF-8.

#include <cstddef>
#include <string_view>

namespace Brindle {

struct Utf16Prefix {
    size_t bytes = 0;  // length of the prefix in UTF-8 bytes
    bool cut = false;  // the text was longer than the limit
};

// The longest prefix of `text` within `units` UTF-16 units; a character is
// never split (a pair that would straddle the limit is left out). Bytes that
// are not UTF-8 count one unit each.
Utf16Prefix PrefixWithinUtf16Units(std::string_view text, size_t units);

}  // namespace Brindle
