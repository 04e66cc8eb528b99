#pragma once
// Every pointer and key event of a run with the frame it arrived in, as a
// text file, and the same events fed back into the platform's input queue at
// the same frames. Run with the same fixed frame delta, a replay does what
// the recorded run did.
//
// File: a first line "tanglet-input 1", then one event a line:
//   <frame> <type> <x> <y> <pressed 0|1> <key>
// with type one of down, move, up, keydown, keyup and x, y in screen
// pixels written so that they read back to the same floats, and last a line
// "end <frames>" with the number of frames the recorded run ran.

#include "engine/core/InputEvent.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Tanglet {

class InputRecording {
public:
    struct Entry {
        uint64_t frame = 0;  // frames run before the one the event arrived in
        Engine::InputEvent event;
        friend bool operator==(const Entry& a, const Entry& b) {
            return a.frame == b.frame && a.event.type == b.event.type && a.event.position == b.event.position &&
                   a.event.pressed == b.event.pressed && a.event.key == b.event.key;
        }
    };

    InputRecording() = default;
    ~InputRecording();
    InputRecording(const InputRecording&) = delete;
    InputRecording& operator=(const InputRecording&) = delete;

    // Records what the platform delivers from now on (the current runtime's).
    void StartRecording();
    // Feeds these entries back from now on.
    void StartReplay(std::vector<Entry> entries);

    // What a file holds.
    struct Recording {
        std::vector<Entry> entries;
        uint64_t frames = 0;
    };

    // Before running frame number `frame` (0 for the first): records take
    // this number; a replay queues the events of this frame.
    void BeforeFrame(uint64_t frame);
    // Replay: every event has been fed back.
    bool ReplayDone() const { return _next >= _entries.size(); }

    const std::vector<Entry>& Entries() const { return _entries; }

    // A line longer than this is damage (the longest real one is under 80).
    static constexpr size_t kMaxLineBytes = 256;

    // The file's text and back; Parse names the line of the first problem
    // and quotes at most a short excerpt of it. Read streams the file.
    static std::string Format(const Recording& recording);
    static std::optional<Recording> Parse(const std::string& text, std::string& error);
    // False with the reason in `error` (naming the file).
    static bool Write(const std::filesystem::path& file, const Recording& recording, std::string& error);
    static std::optional<Recording> Read(const std::filesystem::path& file, std::string& error);

private:
    void StopListening();

    std::vector<Entry> _entries;
    size_t _next = 0;
    uint64_t _frame = 0;
    int _listener = 0;
    bool _replaying = false;
};

}  // namespace Tanglet
