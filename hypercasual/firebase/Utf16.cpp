#include "hypercasual/firebase/Utf16.h"

namespace Brindle {

Utf16Prefix PrefixWithinUtf16Units(std::string_view text, size_t units) {
    size_t i = 0, used = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 && b < 0xF0 ? 3
                                             : b >= 0xC0 && b < 0xE0   ? 2
                                                                       : 1;
        if (i + len > text.size()) len = 1;
        const size_t need = len == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
        if (used + need > units) return {i, true};
        used += need;
        i += len;
    }
    return {i, false};
}

}  // namespace Brindle
