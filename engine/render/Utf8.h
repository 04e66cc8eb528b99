#pragma once
// UTF-8 to code points. Broken sequences become U+FFFD, one per bad byte.

#include <string>
#include <string_view>

namespace Engine::Utf8 {

std::u32string Decode(std::string_view text);
// The same into out (replaced), which keeps its storage.
void DecodeInto(std::string_view text, std::u32string& out);
std::string Encode(std::u32string_view codePoints);

}  // namespace Engine::Utf8
