#pragma once
// The whole game (the scene "Main") inside the authoring environment, with
// the level editor: E switches edit mode, in which a click on a body of the
// puppet hangs a new rope from straight above that point and rope anchors
// can be dragged; S writes the level on stage back as its design; N and P
// put the next and the previous level on stage; Esc quits.

#include <string>

namespace Tanglet::Author {

struct GameOptions {
    bool headless = false;
    long frames = 300;  // headless: frames to run
    std::string device = "phone";
    std::string levelTable;       // "" : the A/B parameters' table
    std::string materialSetting;  // "" : the A/B parameters' setting
    std::string out;              // where S writes ("" : tools/levels/<level>.json)
    bool edit = false;            // start in edit mode
    std::string replay;           // input recording to feed back (headless runs)
};

int RunGame(const GameOptions& options);

}  // namespace Tanglet::Author
