#pragma once
// The made-up advertisers whose ads the stand-in serves: a name, a line of
// copy, a call to action and two colours. Picked by the SDK's seeded draws.

#include "engine/core/Math.h"

#include <cstddef>

namespace Sdk::Mediation {

struct Advertiser {
    const char* name;
    const char* tagline;
    const char* action;
    Engine::Color background;
    Engine::Color accent;
};

size_t AdvertiserCount();
const Advertiser& AdvertiserAt(size_t index);  // index wraps

// The networks that fill requests, as the ad information names them.
size_t NetworkCount();
const char* NetworkAt(size_t index);  // index wraps

}  // namespace Sdk::Mediation
