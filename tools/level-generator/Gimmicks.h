#pragma once
// The props a generated level may use, as `--gimmicks` names them.

#include <optional>
#include <string>

namespace Tanglet::Generator {

struct Gimmicks {
    bool hat = true, balloon = true, wateringCan = true, cape = true;

    static Gimmicks None() { return {false, false, false, false}; }
    bool Any() const { return hat || balloon || wateringCan || cape; }
};

// "hat,balloon,can,cape" (any of them, in any order; "can" or "WateringCan"
// for the watering can with its pot; "all" and "none" too), case as the
// prop kinds are written or in lower case. nullopt with `error` naming the
// word that is none of them.
std::optional<Gimmicks> ParseGimmicks(const std::string& list, std::string& error);

// The list back in the words ParseGimmicks reads ("none" when empty).
std::string GimmickList(const Gimmicks& gimmicks);

}  // namespace Tanglet::Generator
