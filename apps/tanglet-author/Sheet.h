#pragma once
// Pictures of levels through the game's renderer, headless with the
// offscreen driver: one level at its start or its goal (`render`), and the
// contact sheet of a whole table (`sheet`): per level its start and its goal
// side by side under a label with its number as players count it, its name,
// its ropes and its surplus ropes (layout in SheetLayout.h).
//
// Each level plays in a fresh runtime with drawing off; a picture is one
// frame drawn when it is wanted. The goal is where the level stands once its
// surplus ropes are cut and it has completed (or 12 s have passed), 2.4 s
// later, when the cut pieces have faded.

#include "engine/platform/ProgramStartup.h"
#include "engine/render/Bitmap.h"

#include <string>

namespace Tanglet::Author {

struct ShotOptions {
    Engine::DisplayChoice display;  // the device whose screen is drawn; always headless
    std::string setting = "OutlinePink";
};

struct LevelShots {
    Engine::Bitmap start, goal;  // the screen at render resolution; empty when not asked for
    bool goalReached = false;    // the level completed before the goal picture
    std::string name;            // the level's own name ("Level_001")
    int ropes = 0, surplus = 0;
    std::string problem;  // why there are no pictures ("" when there are)
};

// Opens its own headless screen in the current runtime.
LevelShots ShootLevel(const std::string& level, const ShotOptions& options, bool start, bool goal);

// `render`: a PNG of the level at its start or its goal; the process status.
int RenderLevel(const std::string& level, const std::string& out, bool goal, const ShotOptions& options);

// `sheet`: the contact sheet of the table's levels as one PNG; 1 (named on
// stderr) when the output cannot be written or a level cannot be shown (its
// tile says why), 0 otherwise. Needs no runtime.
int WriteSheet(const std::string& table, const std::string& out, const ShotOptions& options);

// A picture scaled to width x height, each pixel the mean of the pixels it covers.
Engine::Bitmap Resample(const Engine::Bitmap& source, int width, int height);

}  // namespace Tanglet::Author
