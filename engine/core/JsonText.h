#pragma once
// JSON text to a document without exceptions, for every file the game reads.
//
// Beyond the syntax this refuses what the library would throw on or what
// would overflow a reader's stack later: numbers outside the double range
// ("1e400") and nesting deeper than a limit. Both come back as a parse error
// with the place in the text, like a syntax error.

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

struct JsonTextError {
    size_t line = 0, column = 0;  // 1-based, of the offending byte
    std::string message;          // the reason alone, without the place

    // "line 3, column 14: <message>"
    std::string Describe() const;
};

class JsonText {
public:
    // Objects and arrays inside each other; deeper documents are rejected. No
    // file of ours comes near it (a level nests about 30 deep).
    static constexpr size_t kMaxDepth = 256;

    // False with `error` set; `out` is then left empty (null).
    static bool Parse(std::string_view text, nlohmann::json& out, JsonTextError& error, size_t maxDepth = kMaxDepth);
    static bool Parse(std::string_view text, nlohmann::ordered_json& out, JsonTextError& error,
                      size_t maxDepth = kMaxDepth);

    // At most `limit` bytes of the value's compact text, for messages: a
    // damaged file may hold a huge value where a small one belongs.
    static std::string Excerpt(const nlohmann::json& value, size_t limit = 60);
    static std::string Excerpt(const nlohmann::ordered_json& value, size_t limit = 60);
    static std::string Excerpt(std::string_view text, size_t limit = 60);
};

}  // namespace Engine
