/*
 * Both tasks finish at once, so awaiting them shows nothing.
 */
#include "game/LocalServiceHub.h"

namespace Tanglet {

Engine::Task LocalServiceHub::CoShowInterstitial() { co_return; }

Engine::Task LocalServiceHub::CoTryShowNoConnectionWindow() { co_return; }

}  // namespace Tanglet
