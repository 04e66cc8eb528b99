/*
 * Keeps no state of its own: the application holds the reachability, and these functions write it
 * and read it back as yes or no.
 */
#include "sdk/common/Reachability.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace Sdk {

void SetInternetReachable(bool reachable) {
    auto& app = Engine::Application::Current();
    // Read before the change, so setting the same value again logs nothing.
    const bool before = IsInternetReachable();
    app.SetInternetReachability(reachable ? Engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                          : Engine::NetworkReachability::NotReachable);
    if (before != reachable) Engine::Log::Info(reachable ? "SDK simulator: internet reachable" : "SDK simulator: internet not reachable");
}

bool IsInternetReachable() {
    return Engine::Application::Current().InternetReachability() != Engine::NetworkReachability::NotReachable;
}

}  // namespace Sdk
