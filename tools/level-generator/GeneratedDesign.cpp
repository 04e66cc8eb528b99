#include "tools/level-generator/GeneratedDesign.h"

#include "tools/content-builder/LevelDesignWriter.h"

#include <fmt/format.h>

#include <cmath>

namespace Tanglet::Generator {

namespace {

// Two decimals, as the validation prints its figures: stable text for a
// figure that comes out of float sums.
std::string Figure(float value) {
    const double rounded = std::round(double(value) * 100.0) / 100.0;
    return fmt::format("{}", rounded == 0.0 ? 0.0 : rounded);
}

}  // namespace

std::string FormatGeneratedDesign(const Content::LevelDesign& design, const GeneratedOrigin& origin,
                                  const DifficultyParts& p) {
    std::string text = Content::FormatLevelDesign(design);
    // The writer closes the object with "\n}\n"; the record goes before it.
    const std::string close = "\n}\n";
    if (text.size() >= close.size() && text.compare(text.size() - close.size(), close.size(), close) == 0)
        text.resize(text.size() - close.size());
    text += fmt::format(
        ",\n  \"generated\": {{\"seed\": {}, \"candidate\": {}, \"difficulty\": {}, \"surplus\": {}, \"kept\": {}, "
        "\"crossings\": {}, \"props\": {}, \"spread\": {}}}",
        origin.seed, origin.candidate, Figure(p.difficulty), p.surplus, p.kept, p.crossings, p.props, Figure(p.spread));
    return text + close;
}

}  // namespace Tanglet::Generator
