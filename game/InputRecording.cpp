/*
 * Records input events together with the frame they arrived in, injects them again at those
 * frames, and converts recordings to and from a line-based text. Recording and replay exclude each
 * other: starting either removes the old listener, so replayed events are not recorded.
 * BeforeFrame has to be called for each frame in both modes, as it supplies the number stamped on
 * recorded events and also drives the replay. Format and Parse share the header and the type table
 * and must change together.
 */
#include "game/InputRecording.h"

#include "engine/core/AtomicFile.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/core/CharConv.h"

#include <fmt/format.h>

#include <sstream>

namespace Tanglet {

namespace {

// Parse compares the whole first line with this, so text with any other header is refused.
constexpr const char* kHeader = "tanglet-input 1";

struct TypeName {
    Engine::InputEventType type;
    const char* name;
};
// The one list of types that can be recorded, written and parsed. A new type also belongs in the
// error text in Parse, which spells the names out.
constexpr TypeName kTypes[] = {
    {Engine::InputEventType::PointerDown, "down"}, {Engine::InputEventType::PointerMove, "move"},
    {Engine::InputEventType::PointerUp, "up"},     {Engine::InputEventType::KeyDown, "keydown"},
    {Engine::InputEventType::KeyUp, "keyup"},
};

// Returns null for a type outside the table. The listener uses that as its filter, so recorded
// entries always have a name for Format to write.
const char* NameOf(Engine::InputEventType type) {
    for (const TypeName& t : kTypes)
        if (t.type == type) return t.name;
    return nullptr;
}

}  // namespace

// The listener captures this, so it must be removed before the object goes.
InputRecording::~InputRecording() { StopListening(); }

// Zero stands for no listener, which makes repeated calls harmless. Find may return null, and then
// there is no platform to remove the listener from.
void InputRecording::StopListening() {
    if (_listener)
        if (auto* platform = Engine::PlatformSystem::Find()) platform->RemoveInputListener(_listener);
    _listener = 0;
}

void InputRecording::StartRecording() {
    StopListening();
    _replaying = false;
    _entries.clear();
    // Events get the frame number last given to BeforeFrame.
    _listener = Engine::PlatformSystem::Current().AddInputListener([this](const Engine::InputEvent& e) {
        if (NameOf(e.type)) _entries.push_back({_frame, e});
    });
}

// Entries must be in ascending frame order, because BeforeFrame stops at the first one that lies
// ahead. Parse refuses text that breaks this order.
void InputRecording::StartReplay(std::vector<Entry> entries) {
    StopListening();
    _replaying = true;
    _entries = std::move(entries);
    _next = 0;
}

void InputRecording::BeforeFrame(uint64_t frame) {
    // Set before the replay test, because the recording listener reads it. In a replay, entries at
    // frames 3, 3 and 5 go out as two at frame 3 and one at frame 5. Entries of a skipped frame go
    // out at the next call.
    _frame = frame;
    if (!_replaying) return;
    // Injected events arrive at the next frame's platform step: this one.
    while (_next < _entries.size() && _entries[_next].frame <= frame)
        Engine::PlatformSystem::Current().InjectEvent(_entries[_next++].event);
}

// One event per line, such as "12 down 100.5 200 1 0", then "end" with the frame count. The
// closing line lets Parse notice a cut-off text.
std::string InputRecording::Format(const Recording& recording) {
    std::string out = std::string(kHeader) + "\n";
    for (const Entry& e : recording.entries)
        out += fmt::format("{} {} {} {} {} {}\n", e.frame, NameOf(e.event.type), e.event.position.x, e.event.position.y,
                           e.event.pressed ? 1 : 0, e.event.key);
    out += fmt::format("end {}\n", recording.frames);
    return out;
}

// Stops at the first mistake, returns nothing and names the line in error, counting from 1.
std::optional<InputRecording::Recording> InputRecording::Parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        error = fmt::format("line 1: expected \"{}\"", kHeader);
        return std::nullopt;
    }
    Recording recording;
    std::vector<Entry>& entries = recording.entries;
    int number = 1;
    uint64_t lastFrame = 0;
    bool ended = false;
    // Accepts a field only if the number takes up all of it, so "12x" and an empty field fail. The
    // type of out decides what is parsed: frames, coordinates and key all go through here.
    auto number64 = [](const std::string& s, auto& out) {
        const auto r = Engine::FromChars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
    };
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped but counted, and they are allowed even after the "end" line.
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string frame, type, x, y, pressed, key, extra;
        if (ended) {
            error = fmt::format("line {}: nothing may follow the \"end\" line", number);
            return std::nullopt;
        }
        if (line.starts_with("end ")) {
            fields >> type >> frame;
            // The frame count may equal the last event's frame but not be lower: after an event at
            // frame 40, "end 40" passes and "end 39" is refused.
            if ((fields >> extra) || !number64(frame, recording.frames) || recording.frames < lastFrame) {
                error = fmt::format("line {}: expected \"end <frames>\" with at least {} frames, found \"{}\"", number,
                                    lastFrame, line);
                return std::nullopt;
            }
            ended = true;
            continue;
        }
        fields >> frame >> type >> x >> y >> pressed >> key;
        Entry e;
        const TypeName* kind = nullptr;
        for (const TypeName& t : kTypes)
            if (type == t.name) kind = &t;
        int32_t keyValue = 0;
        // The key is the last field, so an empty key reveals a line that is too short, and
        // anything read into extra one that is too long.
        if (key.empty() || (fields >> extra) || !number64(frame, e.frame) || !kind || !number64(x, e.event.position.x) ||
            !number64(y, e.event.position.y) || (pressed != "0" && pressed != "1") || !number64(key, keyValue)) {
            error = fmt::format("line {}: expected \"<frame> <down|move|up|keydown|keyup> <x> <y> <0|1> <key>\", found \"{}\"",
                                number, line);
            return std::nullopt;
        }
        // Equal frames are fine, as several events can arrive in one frame. Going backwards would
        // break the order the replay depends on.
        if (e.frame < lastFrame) {
            error = fmt::format("line {}: frame {} comes after frame {}", number, e.frame, lastFrame);
            return std::nullopt;
        }
        lastFrame = e.frame;
        e.event.type = kind->type;
        e.event.pressed = pressed == "1";
        e.event.key = keyValue;
        entries.push_back(e);
    }
    if (!ended) {
        error = fmt::format("line {}: the \"end <frames>\" line is missing (a cut-off file?)", number + 1);
        return std::nullopt;
    }
    return recording;
}

bool InputRecording::Write(const std::filesystem::path& file, const Recording& recording, std::string& error) {
    const Engine::FileResult r = Engine::AtomicFile::WriteAllText(file, Format(recording));
    if (!r) error = r.error;
    return r.ok;
}

std::optional<InputRecording::Recording> InputRecording::Read(const std::filesystem::path& file,
                                                             std::string& error) {
    const Engine::FileTextResult r = Engine::AtomicFile::ReadAllText(file);
    if (!r) {
        error = r.error;
        return std::nullopt;
    }
    auto recording = Parse(r.text, error);
    // Parse knows only line numbers, so the file name is put in front here. A failed read passes
    // on its own message above.
    if (!recording) error = file.string() + ": " + error;
    return recording;
}

}  // namespace Tanglet
