/*
 * Turns a comma-separated word list into gimmick flags and back, so that GimmickList's output
 * parses to the same flags.
 */
#include "tools/level-generator/Gimmicks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace Tanglet::Generator {

std::optional<Gimmicks> ParseGimmicks(const std::string& list, std::string& error) {
    Gimmicks out = Gimmicks::None();
    if (list.empty()) {
        error = "expected a list of gimmicks (hat, balloon, can, cape, all or none)";
        return std::nullopt;
    }
    size_t from = 0;
    // `<=` lets an empty last word through, so "hat," is refused: after the comma `from` is 4,
    // equal to the size, and the word is "". After a real last word `from` is size + 1 and the
    // loop ends.
    while (from <= list.size()) {
        const size_t comma = std::min(list.find(',', from), list.size());
        std::string word = list.substr(from, comma - from);
        std::string lower = word;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // Words add up from left to right: "all" sets every flag, and "none" clears nothing, so
        // "hat,none" still means hat. Spaces are not trimmed.
        if (lower == "hat") out.hat = true;
        else if (lower == "balloon") out.balloon = true;
        else if (lower == "can" || lower == "wateringcan") out.wateringCan = true;
        else if (lower == "cape") out.cape = true;
        else if (lower == "all") out = Gimmicks{};
        else if (lower == "none") {
        } else {
            error = fmt::format("unknown gimmick '{}' (known: hat, balloon, can, cape, all, none)", word);
            return std::nullopt;
        }
        from = comma + 1;
    }
    return out;
}

std::string GimmickList(const Gimmicks& g) {
    std::string out;
    auto add = [&](bool on, const char* word) {
        if (on) out += (out.empty() ? "" : ",") + std::string(word);
    };
    add(g.hat, "hat");
    add(g.balloon, "balloon");
    add(g.wateringCan, "can");
    add(g.cape, "cape");
    return out.empty() ? "none" : out;
}

}  // namespace Tanglet::Generator
