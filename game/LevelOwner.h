#pragma once
// What a level reports to whoever plays it (the game manager). All calls come
// on the main thread, from cuts and from the level's completion check.

namespace Tanglet {

class LevelOwner {
public:
    virtual ~LevelOwner() = default;
    // Every goal body rests on its goal.
    virtual void OnLevelComplete() = 0;
    // The first rope that the level does not want cut was cut; play goes on.
    virtual void OnLevelFail() = 0;
    // Every rope is cut and the goal is not met.
    virtual void OnLevelDeadlock() = 0;
    // After every cut and every completion check; progress in 0 … 1.
    virtual void OnLevelProgressUpdated(float progress) = 0;
};

}  // namespace Tanglet
