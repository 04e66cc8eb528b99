#pragma once
// What an SDK stand-in was asked to do, as JSON lines under the data folder
// (<data>/sdk/<name>.jsonl), one object per call:
//
//   {"time":12.350,"frame":741,"op":"logEvent","name":"level_end","params":[...]}
//
// "time" is the runtime's real time since start-up in seconds and "frame" its
// frame counter (both 0 outside a runtime); the operation's own fields follow
// in the order given. Lines go through the background JournalWriter, so Write
// never touches the disk; the file is appended to across runs, which makes a
// play session readable with `tail -f`.
//
// Main thread only (the writer behind it is thread-safe).

#include "engine/core/TypeInfo.h"

#include "sdk/common/JournalWriter.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Sdk {

class Journal {
public:
    // The journal "<name>.jsonl" in the sdk folder of the current
    // application's data folder, resolved at the first line.
    explicit Journal(std::string name);
    // A journal at an explicit file (tests, tools).
    Journal(std::string name, std::filesystem::path file);

    void Write(std::string_view operation, Engine::Json fields = Engine::Json::object());

    const std::string& Name() const { return _name; }
    // The file the lines go to (resolves it when no line was written yet).
    const std::filesystem::path& File();

    // Returns once every line written so far, by any journal, is on disk.
    static void FlushAll();
    // The folder of the current application's journals: <data>/sdk.
    static std::filesystem::path Folder();

    // A typed value as journals write parameters: {"name", "type", "value"}
    // with type "int", "double" or "string", so that 1 and 1.0 stay apart.
    static Engine::Json Param(std::string_view name, int64_t value);
    static Engine::Json Param(std::string_view name, double value);
    static Engine::Json Param(std::string_view name, std::string_view value);

private:
    std::string _name;
    std::shared_ptr<JournalWriter::Sink> _sink;
};

}  // namespace Sdk
