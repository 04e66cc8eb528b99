/*
 * Keeps input events with their frame numbers, feeds them back on the same frames, and turns them
 * into line-based text and back. An object either records through a platform listener or replays,
 * and both modes share the entry list and the frame number that BeforeFrame sets, so BeforeFrame
 * has to run ahead of each frame. Parse and Read cut their input into lines and pass them to one
 * RecordingParser, so text in memory and a file on disk meet the same rules.
 */
#include "game/session/InputRecording.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonText.h"
#include "engine/platform/PlatformSystem.h"
#include "engine/core/CharConv.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>
#include <vector>

namespace Tanglet {

namespace {

// Compared as a whole with a file's first line, so changing it makes files written with the old
// text unreadable.
constexpr const char* kHeader = "tanglet-input 1";

struct TypeName {
    Engine::InputEventType type;
    const char* name;
};
// Used in both directions, by NameOf for writing and by the parser for reading. A type without a
// row here is not recorded, and the parser's error message spells out these names too.
constexpr TypeName kTypes[] = {
    {Engine::InputEventType::PointerDown, "down"},
    {Engine::InputEventType::PointerMove, "move"},
    {Engine::InputEventType::PointerUp, "up"},
    {Engine::InputEventType::KeyDown, "keydown"},
    {Engine::InputEventType::KeyUp, "keyup"},
};

// Null for a type without a row. The recording listener uses that as its filter, which keeps a
// null name from reaching Format.
const char* NameOf(Engine::InputEventType type) {
    for (const TypeName& t : kTypes)
        if (t.type == type) return t.name;
    return nullptr;
}

}  // namespace

// The listener holds a pointer to this object, so it must not outlive it.
InputRecording::~InputRecording() { StopListening(); }

// A `_listener` of 0 means none is registered, so repeated calls do nothing. The platform is
// looked up with a null check, as this also runs from the destructor.
void InputRecording::StopListening() {
    if (_listener)
        if (auto* platform = Engine::PlatformSystem::Find()) platform->RemoveInputListener(_listener);
    _listener = 0;
}

void InputRecording::StartRecording() {
    StopListening();
    _replaying = false;
    _entries.clear();
    _listener = Engine::PlatformSystem::Current().AddInputListener([this](const Engine::InputEvent& e) {
        // Stamped with the number BeforeFrame stored last, which is the frame the event arrived
        // in.
        if (NameOf(e.type)) _entries.push_back({_frame, e});
    });
}

// The entries must be in ascending order of frame, because BeforeFrame stops at the first one that
// is still to come.
void InputRecording::StartReplay(std::vector<Entry> entries) {
    StopListening();
    _replaying = true;
    _entries = std::move(entries);
    _next = 0;
}

void InputRecording::BeforeFrame(uint64_t frame) {
    // Stored before the replay check, since recording needs the number as well.
    _frame = frame;
    if (!_replaying) return;
    // Injected events arrive at the next frame's platform step: this one.
    while (_next < _entries.size() && _entries[_next].frame <= frame)
        Engine::PlatformSystem::Current().InjectEvent(_entries[_next++].event);
}

// Press events at frame 12 come out as lines like "12 down 100.5 200.25 1 0". Entries need a type
// listed in kTypes, and they are written in the order given.
std::string InputRecording::Format(const Recording& recording) {
    std::string out = std::string(kHeader) + "\n";
    for (const Entry& e : recording.entries)
        out += fmt::format("{} {} {} {} {} {}\n", e.frame, NameOf(e.event.type), e.event.position.x, e.event.position.y,
                           e.event.pressed ? 1 : 0, e.event.key);
    out += fmt::format("end {}\n", recording.frames);
    return out;
}

namespace {

// Reads a recording line by line, keeping only the events: a file is read
// as it streams in, never whole.
class RecordingParser {
public:
    // False with `error` set at the first line that is wrong.
    bool Line(std::string_view line, std::string& error) {
        // Counted before any check, so messages number lines from 1 and blank lines count too.
        ++_number;
        // The header is compared without trimming, so a file with carriage returns at its line
        // ends already fails here.
        if (_number == 1) {
            if (line != kHeader) return Fail(error, fmt::format("expected \"{}\"", kHeader));
            return true;
        }
        // Comes before the test for the end, so blank lines may still follow the "end" line.
        if (line.empty()) return true;
        if (_ended) return Fail(error, "nothing may follow the \"end\" line");
        const std::vector<std::string_view> fields = Split(line);
        if (line.starts_with("end ")) {
            if (fields.size() != 2 || !Number(fields[1], _recording.frames) || _recording.frames < _lastFrame)
                return Fail(error, fmt::format("expected \"end <frames>\" with at least {} frames, found \"{}\"", _lastFrame,
                                               Engine::JsonText::Excerpt(line, kQuoted)));
            _ended = true;
            return true;
        }
        InputRecording::Entry e;
        // Stays null for a wrong number of fields as well as for an unknown name; the check below
        // tests it first and so does not index fields that are not there.
        const TypeName* kind = nullptr;
        if (fields.size() == 6)
            for (const TypeName& t : kTypes)
                if (fields[1] == t.name) kind = &t;
        int32_t keyValue = 0;
        if (!kind || !Number(fields[0], e.frame) || !Number(fields[2], e.event.position.x) ||
            !Number(fields[3], e.event.position.y) || (fields[4] != "0" && fields[4] != "1") || !Number(fields[5], keyValue))
            return Fail(error, fmt::format("expected \"<frame> <down|move|up|keydown|keyup> <x> <y> <0|1> <key>\", found \"{}\"",
                                           Engine::JsonText::Excerpt(line, kQuoted)));
        // Several events may share a frame, but the number may not fall: 7 after 7 passes, 6 after
        // 7 does not. The replay depends on this order.
        if (e.frame < _lastFrame) return Fail(error, fmt::format("frame {} comes after frame {}", e.frame, _lastFrame));
        _lastFrame = e.frame;
        e.event.type = kind->type;
        e.event.pressed = fields[4] == "1";
        e.event.key = keyValue;
        _recording.entries.push_back(e);
        return true;
    }
    // A line that grew past the bound before its end was found.
    bool TooLong(std::string& error) {
        // An overlong line is not handed to Line, so it has to be counted here for the message to
        // name the right one.
        ++_number;
        return Fail(error, fmt::format("longer than {} bytes; no line of a recording comes near that",
                                       InputRecording::kMaxLineBytes));
    }
    std::optional<InputRecording::Recording> Finish(std::string& error) {
        if (_number == 0) {
            error = fmt::format("line 1: expected \"{}\"", kHeader);
            return std::nullopt;
        }
        // Names the line after the last one read, where the "end" line would have stood.
        if (!_ended) {
            error = fmt::format("line {}: the \"end <frames>\" line is missing (a cut-off file?)", _number + 1);
            return std::nullopt;
        }
        // Moves the recording out, so the parser is spent after this.
        return std::move(_recording);
    }

private:
    static constexpr size_t kQuoted = 80;  // bytes of a bad line that a message shows

    bool Fail(std::string& error, const std::string& what) const {
        error = fmt::format("line {}: {}", _number, what);
        return false;
    }
    // Runs of spaces and tabs count as one separator, and those at either end give no field: " 5
    // up" splits into "5" and "up". The fields are views into the line and must not outlive it.
    static std::vector<std::string_view> Split(std::string_view line) {
        std::vector<std::string_view> out;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            if (i > start) out.push_back(line.substr(start, i - start));
        }
        return out;
    }
    // The whole field has to be consumed, so "12x" is refused although it starts with a number.
    template <class T>
    static bool Number(std::string_view s, T& out) {
        const auto r = Engine::FromChars(s.data(), s.data() + s.size(), out);
        return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
    }

    InputRecording::Recording _recording;
    int _number = 0;
    uint64_t _lastFrame = 0;
    bool _ended = false;
};

}  // namespace

std::optional<InputRecording::Recording> InputRecording::Parse(const std::string& text, std::string& error) {
    RecordingParser parser;
    size_t start = 0;
    while (start < text.size()) {
        // Without a newline find gives npos, which min turns into the end of the text, so a last
        // line with no newline is still parsed.
        const size_t end = std::min(text.find('\n', start), text.size());
        if (end - start > kMaxLineBytes) {
            parser.TooLong(error);
            return std::nullopt;
        }
        if (!parser.Line(std::string_view(text).substr(start, end - start), error)) return std::nullopt;
        start = end + 1;
    }
    return parser.Finish(error);
}

bool InputRecording::Write(const std::filesystem::path& file, const Recording& recording, std::string& error) {
    const Engine::FileResult r = Engine::AtomicFile::WriteAllText(file, Format(recording));
    if (!r) error = r.error;
    return r.ok;
}

std::optional<InputRecording::Recording> InputRecording::Read(const std::filesystem::path& file,
                                                              std::string& error) {
    // Opened without blocking and read only when it is a regular file: a
    // named pipe or a device named by mistake fails at once.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = fmt::format("{}: cannot open for reading ({})", file.string(), std::generic_category().message(errno));
        return std::nullopt;
    }
    // Asks about the open descriptor, not the path, so the check concerns the very file that is
    // then read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = fmt::format("{}: not a regular file", file.string());
        return std::nullopt;
    }
    RecordingParser parser;
    std::string line;  // the part of a line read so far
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any data arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = fmt::format("{}: read failed ({})", file.string(), std::generic_category().message(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        std::string_view chunk(buffer, static_cast<size_t>(n));
        while (ok && !chunk.empty()) {
            const size_t end = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, end);
            // Checked before appending, so `line` stays within the bound even when a file holds no
            // newline at all.
            if (line.size() + piece.size() > kMaxLineBytes) {
                ok = parser.TooLong(error);
                break;
            }
            line.append(piece);
            // The rest of this chunk is the start of a line that the next read continues: "12 do"
            // waits here until "wn 5 6 1 0" and its newline arrive.
            if (end == std::string_view::npos) break;
            ok = parser.Line(line, error);
            line.clear();
            chunk.remove_prefix(end + 1);
        }
        if (!ok) break;
    }
    ::close(fd);
    // A last line without a newline is still waiting here, because the loop parses only at a
    // newline.
    if (ok && !line.empty()) ok = parser.Line(line, error);
    std::optional<Recording> recording;
    if (ok) recording = parser.Finish(error);
    // The parser knows only line numbers, so the file's name is added here; the failures above
    // already carry it.
    if (!recording) error = file.string() + ": " + error;
    return recording;
}

}  // namespace Tanglet
