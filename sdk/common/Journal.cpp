/*
 * Turns each call into one line of JSON text and hands it to the process-wide JournalWriter. Write
 * settles the target file, stamps time and frame, serialises the fields and queues the line with a
 * shared reference to the sink, so the file work happens on the writer's thread. A journal known
 * by name alone gets its sink at the first Write or File call, so the data folder must be set
 * before either.
 */
#include "sdk/common/Journal.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

namespace Sdk {

namespace {

// Journals never throw over text that is not UTF-8: the bad bytes are replaced.
std::string Dump(const Engine::Json& value) {
    // The indent of -1 keeps the value on one line, which the one-object-per-line format depends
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

const std::filesystem::path& Journal::File() {
    // Once made, the sink stays, so a later change of the data folder does not move this journal.
    if (!_sink) _sink = std::make_shared<JournalWriter::Sink>(Folder() / (_name + ".jsonl"));
    return _sink->File();
}

void Journal::Write(std::string_view operation, Engine::Json fields) {
    // Called for its side effect: _sink must exist before it is queued below.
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
    line += Dump(Engine::Json(operation));
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            line += ',';
            line += Dump(Engine::Json(it.key()));
            line += ':';
            line += Dump(it.value());
        }
    } else if (!fields.is_null()) {
        // A bare 5 is written as "value":5, while null adds nothing after the fixed members.
        line += R"(,"value":)";
        line += Dump(fields);
    }
    line += '}';
    // The queue shares ownership of the sink, so lines still waiting survive the journal's
    // destruction.
    JournalWriter::Shared().Append(_sink, std::move(line));
}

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
