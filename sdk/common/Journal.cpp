/*
 * Builds journal records as single lines of JSON and hands them to a writer shared by all
 * journals. Each record starts with a common head of time, frame and operation, followed by the
 * caller's fields, either as a JSON value or as text already formatted. The JsonText helpers
 * produce such text directly, without building a JSON tree, and fall back to the JSON library only
 * for strings that are not valid UTF-8.
 */
#include "sdk/common/Journal.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/CharConv.h"

#include <fmt/format.h>

#include <cmath>

namespace Sdk {

namespace {

// Journals never throw over text that is not UTF-8: the bad bytes are replaced.
std::string Dump(const Engine::Json& value) {
    // The indent of -1 keeps the value on one line, which a file with one record per line depends
    // on.
    return value.dump(-1, ' ', false, Engine::Json::error_handler_t::replace);
}

}  // namespace

Journal::Journal(std::string name) : _name(std::move(name)) {}

Journal::Journal(std::string name, std::filesystem::path file)
    : _name(std::move(name)), _sink(std::make_shared<JournalWriter::Sink>(std::move(file))) {}

std::filesystem::path Journal::Folder() {
    return std::filesystem::path(Engine::Application::Current().PersistentDataPath()) / "sdk";
}

// The path is worked out at first use, so a journal can be constructed by name before the
// application's data path is available.
const std::filesystem::path& Journal::File() {
    if (!_sink) _sink = std::make_shared<JournalWriter::Sink>(Folder() / (_name + ".jsonl"));
    return _sink->File();
}

std::string Journal::Head(std::string_view operation) {
    // Called for its side effect: it creates _sink, which both write methods pass to the writer
    // after building the head.
    File();
    double time = 0;
    uint64_t frame = 0;
    if (Engine::Runtime::HasCurrent()) {
        time = Engine::Time::RealtimeSinceStartup();
        frame = Engine::Time::FrameCount();
    }
    // Built by hand so that the fixed members lead and the time keeps a
    // steady millisecond format; the fields keep the caller's order.
    std::string line = fmt::format(R"({{"time":{:.3f},"frame":{},"op":)", time, frame);
    JsonText::String(line, operation);
    return line;
}

// The text goes in unchecked: it must be complete JSON members separated by commas, with no outer
// braces and no raw line breaks.
void Journal::WriteText(std::string_view operation, std::string_view fieldsText) {
    std::string line = Head(operation);
    if (!fieldsText.empty()) {
        line += ',';
        line += fieldsText;
    }
    line += '}';
    JournalWriter::Shared().Append(_sink, std::move(line));
}

void Journal::Write(std::string_view operation, Engine::Json fields) {
    std::string line = Head(operation);
    // An object's members are spliced in beside the head's, null adds nothing, and any other value
    // goes under "value".
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            line += ',';
            // Dumping the key as a JSON string quotes and escapes it.
            line += Dump(Engine::Json(it.key()));
            line += ':';
            line += Dump(it.value());
        }
    } else if (!fields.is_null()) {
        line += R"(,"value":)";
        line += Dump(fields);
    }
    line += '}';
    JournalWriter::Shared().Append(_sink, std::move(line));
}

// Flushes the shared writer, not just one journal.
void Journal::FlushAll() { JournalWriter::Shared().Flush(); }

Engine::Json Journal::Param(std::string_view name, int64_t value) {
    return Engine::Json{{"name", name}, {"type", "int"}, {"value", value}};
}
Engine::Json Journal::Param(std::string_view name, double value) {
    return Engine::Json{{"name", name}, {"type", "double"}, {"value", value}};
}
Engine::Json Journal::Param(std::string_view name, std::string_view value) {
    return Engine::Json{{"name", name}, {"type", "string"}, {"value", value}};
}

}  // namespace Sdk

namespace Sdk {

namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF).
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // The lead byte gives the sequence length and the top bits of the code point; a stray
        // continuation byte matches none of the patterns.
        if ((b & 0xE0) == 0xC0) len = 2, cp = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) len = 3, cp = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) len = 4, cp = b & 0x07;
        else return false;
        // A sequence cut off by the end of the text is rejected before its missing bytes are read.
        if (i + len > text.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // The minimum for each length catches overlong forms: C0 80 decodes to 0, which needs only
        // one byte.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

}  // namespace

void Journal::JsonText::String(std::string& out, std::string_view text) {
    if (!IsUtf8(text)) {
        // Dump adds the quotes itself, so this path returns without the ones below.
        out += Dump(Engine::Json(std::string(text)));
        return;
    }
    out += '"';
    for (char ch : text) {
        // Unsigned, because where char is signed the bytes of a multi-byte character would be
        // negative, pass the test for control characters and be escaped one by one.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) out += fmt::format("\\u{:04x}", c);
                else out += ch;
        }
    }
    out += '"';
}

void Journal::JsonText::Double(std::string& out, double value) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto [end, ec] = Engine::ToChars(buffer, buffer + sizeof buffer, value);
    const std::string_view digits(buffer, static_cast<size_t>(end - buffer));
    out += digits;
    // Keeps a whole double recognisable as one: 3 is written as 3.0, while 2.5 and 1e+20 stay as
    // they are.
    if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void Journal::JsonText::Param(std::string& out, std::string_view name, int64_t value) {
    out += R"({"name":)";
    String(out, name);
    out += R"(,"type":"int","value":)";
    out += fmt::format("{}", value);
    out += '}';
}

void Journal::JsonText::Param(std::string& out, std::string_view name, double value) {
    out += R"({"name":)";
    String(out, name);
    out += R"(,"type":"double","value":)";
    Double(out, value);
    out += '}';
}

void Journal::JsonText::Param(std::string& out, std::string_view name, std::string_view value) {
    out += R"({"name":)";
    String(out, name);
    out += R"(,"type":"string","value":)";
    String(out, value);
    out += '}';
}

}  // namespace Sdk
