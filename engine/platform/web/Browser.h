#pragma once
// What the web build takes from the page around it (web/tanglet-page.js):
// the phone's screen as a device profile, the first drawn frame reported
// back (the page drops its loading screen then), and the figures of the
// frames the browser drives. The browser's online state stands behind
// Application::DetectReachability and window.open behind OpenURL as soon as
// the web build's platform layer is linked.

#include <cstdint>
#include <string>

namespace Engine::Web {

// Defines the device profile "browser" from the page's screen: its size in
// device pixels (CSS pixels times devicePixelRatio), a density of 160 dpi
// per pixel ratio as phones count it, and the safe-area insets. Returns its
// name, or "phone" when the page gave no screen.
std::string DefineBrowserProfile();

// The page's loading screen goes once the first frame is drawn.
void ReportFirstFrame();

// Counts the main thread's heap allocations for the frame figures; null
// leaves them out.
using AllocationCounter = uint64_t (*)();
void SetAllocationCounter(AllocationCounter counter);

}  // namespace Engine::Web
