// A level design as the content builder reads it from tools/levels: the
// reader must refuse by logging, never throw or abort, and what it accepts
// must be written back as a design that reads again to the same ropes,
// props and goal bodies.
#include "tests/fuzz/FuzzSupport.h"

#include "tools/content-builder/LevelDesign.h"
#include "tools/content-builder/LevelDesignWriter.h"

#include <cmath>
#include <fstream>

namespace {

bool Finite(const Engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = Fuzz::Scratch() / "Level_001.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const auto design = Tanglet::Content::ReadLevelDesign(file);
    if (!design) return 0;
    FUZZ_CHECK(!design->ropes.empty());
    FUZZ_CHECK(Finite(design->puppetPosition) && Finite(design->puppetEuler));
    for (const auto& rope : design->ropes) FUZZ_CHECK(Finite(rope.point) && Finite(rope.anchor) && std::isfinite(rope.slack));
    (void)Tanglet::Content::GoalBodies(*design);

    const auto again = Fuzz::Scratch() / "Level_002.json";
    std::ofstream(again, std::ios::binary | std::ios::trunc) << Tanglet::Content::FormatLevelDesign(*design);
    const auto reread = Tanglet::Content::ReadLevelDesign(again);
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(reread->ropes.size() == design->ropes.size() && reread->props.size() == design->props.size());
    FUZZ_CHECK(reread->goalBodies == design->goalBodies);
    return 0;
}
