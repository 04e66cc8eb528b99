#pragma once
// Whether the goal picture shows the pose that wins: the goal silhouette as
// the studio renders it (the level made a still goal pose, its ropes taken
// away, drawn alone) against the same render of the puppet where it stood
// when the level completed, as two masks compared by intersection over union.

#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Template;
}

namespace Tanglet {
class Level;
}

namespace Tanglet::Author {

// Below this overlap the picture shows another pose than the one that wins.
// Measured over the table: the levels whose picture matches score 0.80 and
// more, Level_008's legs-together picture of a legs-apart win 0.6 (README).
constexpr float kMinSilhouetteOverlap = 0.68f;

// Every body of the level's objects, by its path below the level, where it is.
struct BodyPlacement {
    std::string path;
    Engine::Vector3 position{0.0f};  // level space
    Engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};
using PuppetPlacement = std::vector<BodyPlacement>;
PuppetPlacement PlacementOf(Level& level);

struct SilhouetteComparison {
    std::vector<float> overlaps;  // one per placement, 0 … 1
    std::string problem;          // nothing could be drawn
};

// Draws the goal silhouette and each placement's silhouette on a headless
// screen of its own and compares them. With `pictures`, writes the goal's and
// the least alike placement's renders as <pictures>-goal.png and -won.png.
SilhouetteComparison CompareSilhouettes(const std::shared_ptr<Engine::Template>& levelTemplate,
                                        const std::vector<PuppetPlacement>& placements,
                                        const std::string& pictures = {});

}  // namespace Tanglet::Author
