#include "engine/core/JsonText.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Engine {

namespace {

// Builds the document through the library's own DOM builder and stops at
// the first error or at a value nested too deep; the error keeps its byte.
template <class BasicJson>
class LimitedSax {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<BasicJson>;
    using number_integer_t = typename BasicJson::number_integer_t;
    using number_unsigned_t = typename BasicJson::number_unsigned_t;
    using number_float_t = typename BasicJson::number_float_t;
    using string_t = typename BasicJson::string_t;
    using binary_t = typename BasicJson::binary_t;

    LimitedSax(BasicJson& out, size_t maxDepth) : _dom(out, false), _maxDepth(maxDepth) {}

    bool null() { return _dom.null(); }
    bool boolean(bool v) { return _dom.boolean(v); }
    bool number_integer(number_integer_t v) { return _dom.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return _dom.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return _dom.number_float(v, s); }
    bool string(string_t& v) { return _dom.string(v); }
    bool binary(binary_t& v) { return _dom.binary(v); }
    bool start_object(std::size_t n) { return Enter() && _dom.start_object(n); }
    bool key(string_t& k) { return _dom.key(k); }
    bool end_object() {
        --_depth;
        return _dom.end_object();
    }
    bool start_array(std::size_t n) { return Enter() && _dom.start_array(n); }
    bool end_array() {
        --_depth;
        return _dom.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        if (!_failed) {
            _failed = true;
            // A number that does not fit is found after its last digit; its
            // first one is the place to show.
            _byte = e.id == 406 && position >= token.size() ? position - token.size() + 1 : position;
            _message = Reason(e.what(), token);
        }
        return false;
    }

    bool Failed() const { return _failed; }
    size_t Byte() const { return _byte; }
    const std::string& Message() const { return _message; }
    // The deepest start reached before the limit stopped the parse; the
    // library reports no position for a refusal of ours, so the caller finds it.
    bool TooDeep() const { return _tooDeep; }

private:
    bool Enter() {
        if (++_depth > _maxDepth) {
            _tooDeep = true;
            return false;
        }
        return true;
    }
    // Keeps only the reason: drops the "[json.exception.parse_error.101] "
    // tag and the "parse error at line 1, column 2: " that the place says.
    static std::string Reason(std::string what, const std::string& token) {
        if (const size_t tag = what.find("] "); what.rfind("[json.", 0) == 0 && tag != std::string::npos)
            what.erase(0, tag + 2);
        if (const size_t reason = what.find(": "); what.rfind("parse error", 0) == 0 && reason != std::string::npos)
            what.erase(0, reason + 2);
        if (what.rfind("number overflow", 0) == 0)
            return fmt::format("the number {} is outside the range of a double", Excerpt(token));
        return what;
    }
    static std::string Excerpt(const std::string& s) { return JsonText::Excerpt(std::string_view(s)); }

    Dom _dom;
    size_t _maxDepth;
    size_t _depth = 0;
    bool _failed = false, _tooDeep = false;
    size_t _byte = 0;
    std::string _message;
};

void PlaceOf(std::string_view text, size_t offset, JsonTextError& error) {
    const size_t at = std::min(offset, text.size());
    error.line = 1;
    error.column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++error.line;
            error.column = 1;
        } else {
            ++error.column;
        }
    }
}

// The offset of the bracket that opens nesting level maxDepth + 1, found
// without recursion; strings are skipped so that brackets inside them do not count.
size_t DeepestOpening(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return text.size();
}

template <class BasicJson>
bool ParseWithLimit(std::string_view text, BasicJson& out, JsonTextError& error, size_t maxDepth) {
    out = BasicJson();
    // The library's reader takes a NUL byte for the end of the input, so a
    // document, a NUL and then anything at all would pass as the document.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        PlaceOf(text, nul, error);
        error.message = "a NUL byte, which no JSON text holds";
        return false;
    }
    LimitedSax<BasicJson> sax(out, maxDepth);
    const bool ok = BasicJson::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
    if (ok && !sax.Failed()) return true;
    out = BasicJson();
    if (sax.TooDeep() && !sax.Failed()) {
        PlaceOf(text, DeepestOpening(text, maxDepth), error);
        error.message = fmt::format("objects and arrays nest deeper than {} levels", maxDepth);
    } else {
        // The library counts the byte after the offending one.
        PlaceOf(text, sax.Byte() > 0 ? sax.Byte() - 1 : 0, error);
        error.message = sax.Message().empty() ? "malformed JSON" : sax.Message();
    }
    return false;
}

template <class BasicJson>
std::string ExcerptOf(const BasicJson& value, size_t limit) {
    // dump() recurses; a value of an accepted document nests at most
    // kMaxDepth deep, so this stays shallow.
    return JsonText::Excerpt(std::string_view(value.dump(-1, ' ', false, BasicJson::error_handler_t::replace)), limit);
}

}  // namespace

std::string JsonTextError::Describe() const { return fmt::format("line {}, column {}: {}", line, column, message); }

bool JsonText::Parse(std::string_view text, nlohmann::json& out, JsonTextError& error, size_t maxDepth) {
    return ParseWithLimit(text, out, error, maxDepth);
}

bool JsonText::Parse(std::string_view text, nlohmann::ordered_json& out, JsonTextError& error, size_t maxDepth) {
    return ParseWithLimit(text, out, error, maxDepth);
}

std::string JsonText::Excerpt(const nlohmann::json& value, size_t limit) { return ExcerptOf(value, limit); }
std::string JsonText::Excerpt(const nlohmann::ordered_json& value, size_t limit) { return ExcerptOf(value, limit); }

std::string JsonText::Excerpt(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Never cut a UTF-8 sequence in half.
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return fmt::format("{}... ({} bytes)", text.substr(0, cut), text.size());
}

}  // namespace Engine
