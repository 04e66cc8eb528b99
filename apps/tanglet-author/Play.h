#pragma once
// The level in a window, cut with the mouse: the strokes the UI event system
// gives the cutting surface, as in the game; every drag step becomes
// Level.Cut(start, end). Completion, wrong cuts, deadlock and progress show
// on screen and go to the log. R restarts, N and P go to the next and the
// previous level of the table (Gimmick_50 unless the level names another).
// Headless, it plays itself: one surplus rope cut per second.

#include <string>

namespace Tanglet::Author {

struct PlayOptions {
    std::string level;  // resource path or "<table>:<index>"
    bool headless = false;
    long frames = 300;  // headless: frames to run
    std::string device = "phone";
    std::string materialSetting = "OutlinePink";
    std::string screenshot;  // headless: PNG of the last frame ("" for none)
};

int Play(const PlayOptions& options);

}  // namespace Tanglet::Author
