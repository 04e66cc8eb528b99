#pragma once
// Internet reachability as the game and the stand-ins see it. The stand-ins
// have no network of their own, so a run is reachable unless told otherwise:
// programs start reachable (offline with --offline), and the debug menu flips
// it at run time. The no-connection overlay and the ad loading read it from
// the application (Engine::Application::InternetReachability).

namespace Sdk {

// Overrides the application's reachability: local area network or none.
void SetInternetReachable(bool reachable);
bool IsInternetReachable();

}  // namespace Sdk
